// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

#include <QDesignerTaskMenuExtension>
#include <QExtensionFactory>
#include <QPointer>

#include <string>

class QAction;

namespace gatehold {
class TGateholdWidget;
}

namespace gatehold::qtdesigner {

// The task menu of a TGatehold on a form: one entry for each property that
// has an editor, which runs the editor on the component. What the editor
// changes is handed to the designer as an edit of its own, so that it is
// stored in the .ui and can be undone.
class GateholdTaskMenu : public QObject, public QDesignerTaskMenuExtension {
    Q_OBJECT
    Q_INTERFACES(QDesignerTaskMenuExtension)

public:
    GateholdTaskMenu(TGateholdWidget *widget, QObject *parent);

    QList<QAction *> taskActions() const override;
    QAction *preferredEditAction() const override;

    // Runs the editor of `property` on the component, as its entry does.
    void RunEditor(const std::string &property);

private:
    QPointer<TGateholdWidget> widget_;
    QList<QAction *> actions_;
};

class GateholdTaskMenuFactory : public QExtensionFactory {
    Q_OBJECT

public:
    explicit GateholdTaskMenuFactory(QExtensionManager *parent = nullptr);

protected:
    QObject *createExtension(QObject *object, const QString &iid, QObject *parent) const override;
};

} // namespace gatehold::qtdesigner
