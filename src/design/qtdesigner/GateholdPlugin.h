// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// TGatehold in Qt Designer: the widget box entry of its stand-in widget, and
// a task menu that runs the component's property editors. Everything the
// designer is told (the palette page, which editor edits which property)
// comes from the library's own Register(), through a designer host that
// records it.

#include <QtUiPlugin/QDesignerCustomWidgetInterface>
#include <QObject>

namespace gatehold::qtdesigner {

class GateholdPlugin : public QObject, public QDesignerCustomWidgetInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.QDesignerCustomWidgetInterface")
    Q_INTERFACES(QDesignerCustomWidgetInterface)

public:
    explicit GateholdPlugin(QObject *parent = nullptr);

    QString name() const override;
    QString group() const override;
    QString toolTip() const override;
    QString whatsThis() const override;
    QString includeFile() const override;
    QIcon icon() const override;
    bool isContainer() const override;
    QWidget *createWidget(QWidget *parent) override;
    bool isInitialized() const override;
    void initialize(QDesignerFormEditorInterface *core) override;
    QString domXml() const override;

private:
    bool initialized_ = false;
};

} // namespace gatehold::qtdesigner
