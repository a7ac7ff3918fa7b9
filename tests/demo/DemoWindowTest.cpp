// The demo's window on its built-in users table: functions guarded by access
// level, the administration window open to level 0 only, and the demo's own
// Access Levels screen behind that window's button.

#include "DefaultUsers.h"
#include "DemoWindow.h"

#include <GateholdFixture.h>

#include <Gatehold.h>
#include <Usersadm.h>

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace gatehold::testing {
namespace {

class DemoWindowTest : public DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        ASSERT_TRUE(EnsureDefaultUsersTable(path("users.db"), "demo"));
        security_.SetDatabaseName("dbDemoTest");
        security_.SetTableDir(dir_.path().toStdString());
        security_.SetTablePassword("demo");
        security_.SetTableName("users.db");
    }

    void logIn(const QString &name)
    {
        DialogScript person;
        typeLogin(person, name, name); // each password is the user name
        ASSERT_TRUE(LoginAs(security_, person));
    }

    QPushButton *button(DemoWindow &window, const QString &text)
    {
        for (QPushButton *b : window.findChildren<QPushButton *>())
            if (b->text() == text)
                return b;
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }

    // What the window says of the last function tried.
    QStringList said(DemoWindow &window)
    {
        QStringList texts;
        for (QLabel *l : window.findChildren<QLabel *>())
            texts << l->text();
        return texts;
    }

    TGatehold security_;
};

TEST_F(DemoWindowTest, UsersAdministrationIsOpenToLevelZeroOnly)
{
    logIn("amy"); // level 3
    DemoWindow window(security_);
    window.show();
    QTest::mouseClick(button(window, "Users Administration (level 0)"), Qt::LeftButton);
    EXPECT_EQ(UsersAdministration, nullptr);
    EXPECT_TRUE(said(window).contains("Users Administration: refused; it needs level 0 or stronger."));
    QTest::mouseClick(button(window, "Reports (level 3)"), Qt::LeftButton);
    EXPECT_TRUE(said(window).contains("Reports: allowed."));

    logIn("master");
    std::vector<QString> cells;
    DialogScript person;
    person.waitFor("UsersAdministration").click("sbAccessLevels");
    person.waitFor("AccessLevels").check([&](QWidget *screen) {
        auto *levels = screen->findChild<QTableWidget *>("levels");
        ASSERT_NE(levels, nullptr);
        ASSERT_EQ(levels->rowCount(), 11);
        // Row: access level; the columns: Payroll (0), Reports (3), Notice
        // board (10), Users Administration (0).
        for (int level : {0, 3, 4, 10})
            for (int column = 0; column < levels->columnCount(); ++column)
                cells.push_back(levels->item(level, column)->text());
    });
    person.key(Qt::Key_Escape).waitFor("UsersAdministration").click("sbExit");
    person.run([&] {
        QTest::mouseClick(button(window, "Users Administration (level 0)"), Qt::LeftButton);
    });
    EXPECT_TRUE(person.completed()) << person.report().toStdString();
    EXPECT_EQ(cells, (std::vector<QString>{"yes", "yes", "yes", "yes", //
                                           "-", "yes", "yes", "-",     //
                                           "-", "-", "yes", "-",       //
                                           "-", "-", "yes", "-"}));
}

} // namespace
} // namespace gatehold::testing
