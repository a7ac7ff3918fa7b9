// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "GateholdTaskMenu.h"

#include "DesignerHost.h"

#include <Application.h>
#include <Gatehold.h>
#include <GateholdWidget.h>
#include <StringProperty.h>

#include <QAction>
#include <QDesignerFormWindowCursorInterface>
#include <QDesignerFormWindowInterface>
#include <QMetaProperty>

#include <memory>
#include <vector>

namespace gatehold::qtdesigner {

// Builds the entries once, when the designer asks for the menu: one per recorded editor, in the
// order the registration lists them. A property recorded with two editors gets two entries, and
// either entry runs both editors (see RunEditor).
GateholdTaskMenu::GateholdTaskMenu(TGateholdWidget *widget, QObject *parent)
    : QObject(parent), widget_(widget)
{
    for (const auto &[property, editorClass] : RecordedRegistration().editors) {
        auto *action = new QAction(QString::fromStdString("Choose " + property + "..."), this);
        action->setObjectName(QString::fromStdString("edit" + property));
        // The lambda keeps its own copy of the name, so it stays valid after the loop has moved
        // on.
        const std::string name = property;
        connect(action, &QAction::triggered, this, [this, name] { RunEditor(name); });
        actions_ << action;
    }
}

QList<QAction *> GateholdTaskMenu::taskActions() const
{
    return actions_;
}

QAction *GateholdTaskMenu::preferredEditAction() const
{
    // The first entry is the one the designer runs as the widget's default edit; with no recorded
    // editors there is none.
    return actions_.isEmpty() ? nullptr : actions_.front();
}

void GateholdTaskMenu::RunEditor(const std::string &property)
{
    // widget_ is a QPointer, so it is null once the widget has been deleted, and a late trigger
    // then does nothing.
    if (!widget_)
        return;
    TComponent &component = *widget_->Component();
    // The stand-in's properties before the edit; the editor works on the
    // component, and the properties read from it.
    const QMetaObject &meta = TGateholdWidget::staticMetaObject;
    // Only the properties TGateholdWidget declares itself are kept, since propertyOffset skips
    // those inherited from QWidget; before[k] holds property propertyOffset() + k.
    std::vector<QVariant> before;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
        before.push_back(meta.property(i).read(widget_));

    // Every recorded entry for this property makes a new editor on the component and runs its
    // dialog.
    for (const auto &[name, editorClass] : RecordedRegistration().editors)
        if (name == property)
            Guarded([&] { editorClass(component, property)->Edit(); });

    // Each changed property goes back to what it was and on to its new value
    // through the designer, in the order the form stores them.
    QDesignerFormWindowInterface *form = QDesignerFormWindowInterface::findFormWindow(widget_);
    // For example, if the editor changed TableDir from "a" to "b", the widget is set back to "a"
    // and the designer sets "b", so it records a change from "a" to "b". Outside a form window,
    // the values stay as the editor left them.
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty p = meta.property(i);
        const QVariant after = p.read(widget_);
        const QVariant &old = before[std::size_t(i - meta.propertyOffset())];
        if (after == old || !form)
            continue;
        // The old value goes back first so that the designer's change starts from the value before
        // the edit, which is where an undo returns.
        p.write(widget_, old);
        form->cursor()->setWidgetProperty(widget_, QString::fromLatin1(p.name()), after);
    }
}

GateholdTaskMenuFactory::GateholdTaskMenuFactory(QExtensionManager *parent)
    : QExtensionFactory(parent)
{
}

QObject *GateholdTaskMenuFactory::createExtension(QObject *object, const QString &iid,
                                                  QObject *parent) const
{
    // Only task menus are made here; for any other interface this returns null.
    if (iid != Q_TYPEID(QDesignerTaskMenuExtension))
        return nullptr;
    // Only a TGateholdWidget gets the menu, which is parented to the object the extension manager
    // gives.
    if (auto *widget = qobject_cast<TGateholdWidget *>(object))
        return new GateholdTaskMenu(widget, parent);
    return nullptr;
}

} // namespace gatehold::qtdesigner
