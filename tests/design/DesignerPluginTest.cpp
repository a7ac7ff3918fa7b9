// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// The Qt Designer plugin as Qt Designer finds it: installed under the prefix
// in Qt's plugin layout, loaded with QPluginLoader. It puts TGatehold in the
// widget box with its bitmap, makes the stand-in in design mode, and its task
// menu runs the component's property editors.

#include <DialogScript.h>

#include <Gatehold.h>
#include <GateholdWidget.h>

#include <QtUiPlugin/QDesignerCustomWidgetInterface>
#include <QDesignerFormEditorInterface>
#include <QDesignerTaskMenuExtension>
#include <QDir>
#include <QExtensionManager>
#include <QFileInfo>
#include <QMetaProperty>
#include <QPluginLoader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace gatehold::testing {
namespace {

// The installed plugin: a ctest fixture installs the build into the prefix
// GATEHOLD_INSTALL_PREFIX, where the library directory is lib/<arch> or lib.
QString InstalledPlugin()
{
    for (const char *libdir : {"lib/" GATEHOLD_MULTIARCH, "lib"}) {
        const QString file = QString(GATEHOLD_INSTALL_PREFIX "/") + libdir
                             + "/qt6/plugins/designer/libgatehold_designer.so";
        if (QFileInfo::exists(file))
            return file;
    }
    return {};
}

// A form editor with no designer around it, holding an extension manager.
class Core : public QDesignerFormEditorInterface {
public:
    Core() { setExtensionManager(&manager_); }

private:
    QExtensionManager manager_;
};

class DesignerPluginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString file = InstalledPlugin();
        ASSERT_FALSE(file.isEmpty()) << "no plugin under " GATEHOLD_INSTALL_PREFIX;
        loader_.setFileName(file);
        ASSERT_TRUE(loader_.load()) << loader_.errorString().toStdString();
        plugin_ = qobject_cast<QDesignerCustomWidgetInterface *>(loader_.instance());
        ASSERT_NE(plugin_, nullptr);
    }

    QPluginLoader loader_;
    QDesignerCustomWidgetInterface *plugin_ = nullptr;
};

TEST_F(DesignerPluginTest, PutsTGateholdInTheWidgetBoxWithItsBitmap)
{
    EXPECT_EQ(plugin_->group(), "Hollowmere");
    EXPECT_EQ(plugin_->name(), "gatehold::TGateholdWidget");
    EXPECT_TRUE(plugin_->domXml().contains(R"(displayname="TGatehold")"));
    EXPECT_EQ(plugin_->includeFile(), "gatehold/GateholdWidget.h");
    EXPECT_FALSE(plugin_->isContainer());
    const QPixmap icon = plugin_->icon().pixmap(32, 32);
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.toImage().convertToFormat(QImage::Format_RGB32),
              GateholdBitmap().toImage().convertToFormat(QImage::Format_RGB32));
}

TEST_F(DesignerPluginTest, MakesTheStandInInDesignModeWithTheSixPropertiesInOrder)
{
    QWidget form;
    QWidget *made = plugin_->createWidget(&form);
    auto *standIn = qobject_cast<TGateholdWidget *>(made);
    ASSERT_NE(standIn, nullptr);
    EXPECT_TRUE(standIn->Component()->ComponentState().testFlag(csDesigning));
    QStringList names;
    const QMetaObject &meta = *made->metaObject();
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
        names << meta.property(i).name();
    EXPECT_EQ(names, (QStringList{"UseAppDir", "AutoLogin", "DatabaseName", "TableDir",
                                  "TablePassword", "TableName"}));
}

TEST_F(DesignerPluginTest, TheTaskMenuRunsTheEditorOfEachProperty)
{
    Core core;
    plugin_->initialize(&core);
    QWidget form;
    auto *standIn = qobject_cast<TGateholdWidget *>(plugin_->createWidget(&form));
    auto *menu = qt_extension<QDesignerTaskMenuExtension *>(core.extensionManager(), standIn);
    ASSERT_NE(menu, nullptr);
    QStringList entries;
    for (QAction *a : menu->taskActions())
        entries << a->objectName();
    EXPECT_EQ(entries, (QStringList{"editTableDir", "editTableName"}));

    QTemporaryDir chosen;
    const QString path = QDir(chosen.path()).absolutePath();
    DialogScript person;
    person.waitFor("SelectDirectory").type(path).key(Qt::Key_Return);
    person.run([&] { menu->taskActions().at(0)->trigger(); });
    EXPECT_TRUE(person.completed()) << person.report().toStdString();
    EXPECT_EQ(standIn->TableDir().toStdString(), path.toStdString() + "/");
}

} // namespace
} // namespace gatehold::testing
