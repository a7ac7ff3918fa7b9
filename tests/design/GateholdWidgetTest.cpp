// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// TGatehold on a form made in Qt Designer: the form's .ui, compiled by uic,
// makes the component from the stored values and loads it once the form is
// set up, so AutoLogin logs in when the form is first shown.

#include "ui_LoginForm.h"

#include <GateholdFixture.h>

#include <Application.h>
#include <GateholdWidget.h>
#include <Login.h>

#include <QDir>
#include <QImage>
#include <QTest>

namespace gatehold::testing {
namespace {

class GateholdWidgetTest : public GateholdTest {
protected:
    void SetUp() override
    {
        GateholdTest::SetUp();
        qputenv("GATEHOLD_FORM_TABLE_PASSWORD", QByteArray::fromStdString(kTablePassword));
        // The form stores TableDir ".": the table lies in the current directory.
        previousDir_ = QDir::currentPath();
        QDir::setCurrent(dir_.path());
    }
    void TearDown() override
    {
        QDir::setCurrent(previousDir_);
        qunsetenv("GATEHOLD_FORM_TABLE_PASSWORD");
        GateholdTest::TearDown();
    }

    QString previousDir_;
};

TEST_F(GateholdWidgetTest, AFormFromAUiMakesTheComponentAndLogsInWhenShown)
{
    QWidget form;
    Ui::LoginForm ui;
    ui.setupUi(&form);
    TGatehold *security = ui.Security->Component();
    ASSERT_NE(security, nullptr);
    EXPECT_EQ(security->Name(), "Security");
    EXPECT_TRUE(security->AutoLogin());
    EXPECT_EQ(security->DatabaseName(), "dbForm");
    EXPECT_EQ(security->TableDir(), ".");
    EXPECT_EQ(security->TableName(), "users.db");
    EXPECT_EQ(security->GetTablePassword(), kTablePassword) << "taken from the variable named";
    EXPECT_EQ(security->EnvironmentReference("TablePassword"), "GATEHOLD_FORM_TABLE_PASSWORD");
    EXPECT_TRUE(security->ComponentState().testFlag(csLoading)) << "not loaded before the form is";

    DialogScript person;
    typeLogin(person, "amy", "pw-amy");
    person.run([&] { form.show(); });
    EXPECT_TRUE(person.completed()) << person.report().toStdString();
    EXPECT_FALSE(security->ComponentState().testFlag(csLoading));
    EXPECT_EQ(security->CurrentUser().UserName, "amy");
    EXPECT_FALSE(ui.Security->isVisible()) << "nothing of the stand-in shows at run time";
    EXPECT_FALSE(Application->Terminated());

    // Loaded runs once: showing the form again logs nobody in.
    form.hide();
    form.show();
    EXPECT_EQ(uLogin, nullptr);
}

TEST_F(GateholdWidgetTest, AFormNeverShownIsLoadedWhenTheEventLoopRuns)
{
    QWidget form;
    Ui::LoginForm ui;
    ui.setupUi(&form);
    ui.Security->setAutoLogin(false);
    EXPECT_TRUE(ui.Security->Component()->ComponentState().testFlag(csLoading));
    QCoreApplication::processEvents();
    EXPECT_FALSE(ui.Security->Component()->ComponentState().testFlag(csLoading));
    EXPECT_EQ(ui.Security->Component()->CurrentUser().UserName, "");
}

TEST_F(GateholdWidgetTest, InTheDesignerItShowsItsBitmapAndNeverLogsIn)
{
    QWidget form;
    TGateholdWidget *standIn = TGateholdWidget::CreateForDesigner(&form);
    standIn->setObjectName("Gatehold1");
    standIn->setAutoLogin(true);
    standIn->setTablePassword("GATEHOLD_FORM_TABLE_PASSWORD");
    standIn->setTableDir("/no/such/directory"); // silent in design mode
    standIn->setTableName("users.db");
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QCoreApplication::processEvents();
    EXPECT_EQ(uLogin, nullptr);
    EXPECT_TRUE(standIn->Component()->ComponentState().testFlag(csDesigning));
    EXPECT_EQ(standIn->size(), QSize(32, 32));
    EXPECT_EQ(standIn->Component()->DatabaseName().rfind("dbUsers", 0), 0u);

    const QImage bitmap = GateholdBitmap().toImage();
    ASSERT_EQ(bitmap.size(), QSize(32, 32));
    EXPECT_LE(bitmap.colorCount(), 16);
    const QImage shown = standIn->grab().toImage().convertToFormat(bitmap.format());
    EXPECT_EQ(shown.pixel(16, 20), bitmap.pixel(16, 20));
    EXPECT_EQ(shown.pixel(4, 12), bitmap.pixel(4, 12));
}

} // namespace
} // namespace gatehold::testing
