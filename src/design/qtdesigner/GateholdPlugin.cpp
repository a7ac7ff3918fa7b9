// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "GateholdPlugin.h"

#include "DesignerHost.h"
#include "GateholdTaskMenu.h"

#include <GateholdWidget.h>

#include <QDesignerFormEditorInterface>
#include <QExtensionManager>

namespace gatehold::qtdesigner {

GateholdPlugin::GateholdPlugin(QObject *parent) : QObject(parent) {}

QString GateholdPlugin::name() const
{
    // The name must match the class in domXml and the header given by includeFile.
    return QStringLiteral("gatehold::TGateholdWidget");
}

QString GateholdPlugin::group() const
{
    // The page comes from what Register() itself named for TGatehold. It is empty if Register()
    // never named one.
    return QString::fromStdString(RecordedRegistration().page);
}

QString GateholdPlugin::toolTip() const
{
    return QStringLiteral("TGatehold: users, login and access levels");
}

QString GateholdPlugin::whatsThis() const
{
    return QStringLiteral(
        "The security component. It logs the person at the keyboard in, answers access checks "
        "and opens the users administration window. TablePassword names the environment "
        "variable that holds the table password.");
}

QString GateholdPlugin::includeFile() const
{
    return QStringLiteral("gatehold/GateholdWidget.h");
}

QIcon GateholdPlugin::icon() const
{
    // The same resource bitmap is drawn by the widget in the designer.
    return QIcon(GateholdBitmap());
}

bool GateholdPlugin::isContainer() const
{
    return false;
}

QWidget *GateholdPlugin::createWidget(QWidget *parent)
{
    return TGateholdWidget::CreateForDesigner(parent);
}

bool GateholdPlugin::isInitialized() const
{
    return initialized_;
}

void GateholdPlugin::initialize(QDesignerFormEditorInterface *core)
{
    // initialize may be called more than once, and the guard registers the task-menu factory only
    // once.
    if (initialized_)
        return;
    initialized_ = true;
    // Without a core or extension manager, there is no task menu, yet the plugin still counts as
    // initialized.
    if (core && core->extensionManager())
        core->extensionManager()->registerExtensions(new GateholdTaskMenuFactory(core->extensionManager()),
                                                     Q_TYPEID(QDesignerTaskMenuExtension));
}

// The widget box shows the component's own class name; the form stores the
// stand-in's.
QString GateholdPlugin::domXml() const
{
    // "Gatehold1" becomes the widget's object name, which the widget hands to the component as its
    // name.
    return QStringLiteral(R"(<ui language="c++" displayname="TGatehold">
 <widget class="gatehold::TGateholdWidget" name="Gatehold1"/>
 <customwidgets>
  <customwidget>
   <class>gatehold::TGateholdWidget</class>
   <extends>QWidget</extends>
   <header>gatehold/GateholdWidget.h</header>
  </customwidget>
 </customwidgets>
</ui>
)");
}

} // namespace gatehold::qtdesigner
