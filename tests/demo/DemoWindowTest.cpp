// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// The demo's window on its built-in users table: functions guarded by access
// level, the administration window open to level 0 only, the demo's own
// Access Levels screen behind that window's button, what it says after a
// failed login, long names; and its start: the hint before the login, an
// error box when the table cannot be opened, and the exit status.

#include "DefaultUsers.h"
#include "DemoStart.h"
#include "DemoWindow.h"

#include <GateholdFixture.h>

#include <Gatehold.h>
#include <UsersTableFile.h>
#include <Usersadm.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <Translations.h>

#include <cstdlib>

namespace gatehold::testing {
namespace {

// Logs in against a default users table created in the test's folder with table password "demo",
// and reads what the demo window shows through its buttons and labels.
class DemoWindowTest : public DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        // The component below is given this same table password, so the two must match.
        ASSERT_TRUE(EnsureDefaultUsersTable(path("users.db"), "demo"));
        security_.SetDatabaseName("dbDemoTest");
        security_.SetTableDir(dir_.path().toStdString());
        security_.SetTablePassword("demo");
        security_.SetTableName("users.db");
    }

    // Drives the login dialog by script; the default users' passwords are their user names, so the
    // name is typed twice, and the test fails if no one logs in.
    void logIn(const QString &name)
    {
        DialogScript person;
        typeLogin(person, name, name); // each password is the user name
        ASSERT_TRUE(LoginAs(security_, person));
    }

    // Finds a button by its exact visible text, so a changed label or a translation breaks the
    // lookup; reports a failure and returns null when no button matches.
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
    // amy's level 3 is weaker than the 0 the administration window needs, so that click is
    // refused, while Reports at level 3 is allowed.
    logIn("amy"); // level 3
    DemoWindow window(security_);
    window.show();
    QTest::mouseClick(button(window, "Users Administration (level 0)"), Qt::LeftButton);
    // The administration window pointer stays null: a refused click creates no window.
    EXPECT_EQ(UsersAdministration, nullptr);
    EXPECT_TRUE(said(window).contains("Users Administration: refused; it needs level 0 or stronger."));
    QTest::mouseClick(button(window, "Reports (level 3)"), Qt::LeftButton);
    EXPECT_TRUE(said(window).contains("Reports: allowed."));

    // master holds level 0, so this time the administration window opens.
    logIn("master");
    std::vector<QString> cells;
    DialogScript person;
    // The script runs in order as each window appears: the administration window, its Access
    // Levels button, a check on the levels screen, Escape back to the administration window, then
    // its exit button; run performs the click that starts it all.
    person.waitFor("UsersAdministration").click("sbAccessLevels");
    person.waitFor("AccessLevels").check([&](QWidget *screen) {
        auto *levels = screen->findChild<QTableWidget *>("levels");
        ASSERT_NE(levels, nullptr);
        // One row for each level from 0 to 10.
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
    // A level may use a function whose level is its own or weaker: level 3 gets Reports (3) and
    // the Notice board (10) but not Payroll (0), while levels 4 and 10 get only the Notice board.
    EXPECT_EQ(cells, (std::vector<QString>{"yes", "yes", "yes", "yes", //
                                           "-", "yes", "yes", "-",     //
                                           "-", "-", "yes", "-",       //
                                           "-", "-", "yes", "-"}));
}

// The demo's own texts come from its own catalogs, next to the library's:
// in German, its window and its Access Levels screen are German, and so is
// the administration window between them.
TEST_F(DemoWindowTest, UnderGermanTheDemosOwnTextsAreGerman)
{
    logIn("master");
    // Both catalogs are needed: the library's for the administration window, the demo's for its
    // own window and its Access Levels screen.
    ASSERT_TRUE(InstallTranslator(QLocale(QStringLiteral("de"))));
    ASSERT_TRUE(InstallDemoTranslator(QLocale(QStringLiteral("de"))));
    {
        // Inside a block so that the German window is destroyed before the catalogs are removed.
        DemoWindow window(security_);
        window.show();
        EXPECT_EQ(window.windowTitle(), "Gatehold-Demo");
        for (const char *text : {"Gehaltsabrechnung (Stufe 0)", "Berichte (Stufe 3)",
                                 "Schwarzes Brett (Stufe 10)", "Benutzerverwaltung (Stufe 0)",
                                 "Mein Kennwort ändern", "Als jemand anderes anmelden", "Beenden"})
            EXPECT_NE(button(window, QString::fromUtf8(text)), nullptr);
        // Exactly one label holds the logged-in line, with the name in bold markup.
        EXPECT_TRUE(said(window).filter("Angemeldet: <b>master</b>").size() == 1)
            << said(window).join(" | ").toStdString();
        QTest::mouseClick(button(window, "Berichte (Stufe 3)"), Qt::LeftButton);
        EXPECT_TRUE(said(window).contains("Berichte: erlaubt."));

        // Read by the script's check while the levels screen is open, and compared only after run
        // has returned.
        QString title, firstHeader, weakest;
        DialogScript person;
        person.waitFor("UsersAdministration").check([](QWidget *w) {
            EXPECT_EQ(w->windowTitle(), "Benutzerverwaltung");
        });
        person.click("sbAccessLevels").waitFor("AccessLevels").check([&](QWidget *screen) {
            title = screen->windowTitle();
            auto *levels = screen->findChild<QTableWidget *>("levels");
            ASSERT_NE(levels, nullptr);
            firstHeader = levels->horizontalHeaderItem(0)->text();
            weakest = levels->verticalHeaderItem(10)->text();
        });
        person.key(Qt::Key_Escape).waitFor("UsersAdministration").click("sbExit");
        person.run([&] {
            QTest::mouseClick(button(window, "Benutzerverwaltung (Stufe 0)"), Qt::LeftButton);
        });
        EXPECT_TRUE(person.completed()) << person.report().toStdString();
        EXPECT_EQ(title, "Zugriffsstufen");
        EXPECT_EQ(firstHeader, "Gehaltsabrechnung");
        EXPECT_EQ(weakest, QString::fromUtf8("Stufe 10 (schwächste)"));
    }
    // Removed in the reverse order of installing; a window made afterwards reads English again.
    RemoveDemoTranslator();
    RemoveTranslator();
    DemoWindow english(security_);
    EXPECT_EQ(english.windowTitle(), "Gatehold demo");
}

TEST_F(DemoWindowTest, AFailedLoginAsSomeoneElseSaysSoAndHandsTheKeyboardBack)
{
    struct Case {
        const char *what;
        std::function<void(DialogScript &)> script;
    };
    // Two ways for the second login to end with no one new: three wrong passwords, each followed
    // by OK on the warning box, or Escape on the login dialog.
    const Case cases[] = {
        {"three wrong passwords",
         [](DialogScript &person) {
             for (int i = 0; i < 3; ++i)
                 typeLogin(person, "master", "wrong").answer(QMessageBox::Ok);
         }},
        {"cancelled", [](DialogScript &person) { person.waitFor("Login").key(Qt::Key_Escape); }},
    };
    // amy stays logged in throughout, so both cases expect the same sentence naming her.
    logIn("amy");
    DemoWindow window(security_);
    window.show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DialogScript person;
        c.script(person);
        person.run([&] {
            QTest::mouseClick(button(window, "Log in as someone else"), Qt::LeftButton);
        });
        EXPECT_TRUE(person.completed()) << person.report().toStdString();
        // The failed attempt leaves the current user unchanged.
        EXPECT_EQ(security_.CurrentUser().UserName, "amy");
        EXPECT_TRUE(said(window).contains("Log in as someone else: no one new logged in "
                                          "(cancelled, or three tries failed); amy is still "
                                          "logged in."))
            << said(window).join(" | ").toStdString();
        // With no window manager, nothing else gives the window the keyboard
        // back once the dialog has closed.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }));
    }
}

TEST_F(DemoWindowTest, LongNamesAreElidedSoTheWindowFitsOnTheScreen)
{
    // Names of 5000 characters, far wider than any screen.
    const std::string userName(5000, 'u');
    const std::string realName(5000, 'r');
    {
        // The file object is closed at the end of the block, before the login opens the table.
        const TUsersTableFile file(path("users.db"), "demo");
        file.Users().AddUser({userName, realName, "pw", 3});
    }
    DialogScript person;
    typeLogin(person, QString::fromStdString(userName), "pw");
    ASSERT_TRUE(LoginAs(security_, person));

    DemoWindow window(security_);
    window.show();
    // Cancelling makes the window's outcome line name the user too, so both lines can be checked
    // for elision.
    DialogScript cancel; // the failed login names him too
    cancel.waitFor("Login").key(Qt::Key_Escape);
    cancel.run([&] { QTest::mouseClick(button(window, "Log in as someone else"), Qt::LeftButton); });
    ASSERT_TRUE(cancel.completed()) << cancel.report().toStdString();

    const QStringList texts = said(window);
    const QString user = texts.filter("Logged in:").value(0);
    const QString outcome = texts.filter("is still logged in").value(0);
    const QString ellipsis(QChar(0x2026));
    // The logged-in line must be cut in two places and the outcome line in one, or the labels
    // would widen the window.
    EXPECT_EQ(user.count(ellipsis), 2) << user.toStdString();
    EXPECT_EQ(outcome.count(ellipsis), 1) << outcome.toStdString();
    // 1024 pixels: a small screen still shows the whole window.
    EXPECT_LT(window.minimumSizeHint().width(), 1024);
    // Both the minimum and the preferred width must stay under the small screen's width.
    EXPECT_LT(window.sizeHint().width(), 1024);
}

// The demo's start, run on a folder of its own: the stored component of the
// program, with the table in demo-data/ of that folder instead of beside the
// test program. No component of the test's own is about: the session's
// passwords are the program's, and one left there would open any table.
class DemoStartTest : public DataTest {
protected:
    // Sets the table password through the environment and writes a copy of the stored description
    // into the folder, with its table directory pointed at demo-data there instead of beside the
    // program.
    void SetUp() override
    {
        DataTest::SetUp();
        // qgetenv gives an empty array for an unset variable, so whether the variable was set is
        // kept apart in order to restore it as found.
        savedPassword_ = qgetenv(kPasswordSetting);
        hadPassword_ = qEnvironmentVariableIsSet(kPasswordSetting);
        // Matches the password the tests create their tables with.
        qputenv(kPasswordSetting, "demo");

        folder_ = dir_.path() + "/app/";
        ASSERT_TRUE(QDir().mkpath(folder_));
        QFile stored(GATEHOLD_DEMO_DESCRIPTION);
        ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
        QString xml = QString::fromUtf8(stored.readAll());
        const QString appDir = R"(<property name="UseAppDir">true</property>)";
        const QString tableDir = R"(<property name="TableDir">demo-data</property>)";
        // Both properties must appear word for word; otherwise replace would change nothing and
        // the demo would look for its table beside the test program.
        ASSERT_TRUE(xml.contains(appDir) && xml.contains(tableDir)) << xml.toStdString();
        xml.replace(appDir, R"(<property name="UseAppDir">false</property>)");
        // The folder path goes into XML, so it is escaped; it ends in a slash, so demo-data
        // follows it directly.
        xml.replace(tableDir, QString(R"(<property name="TableDir">%1demo-data</property>)")
                                  .arg(folder_.toHtmlEscaped()));
        QFile description(folder_ + "security.xml");
        ASSERT_TRUE(description.open(QIODevice::WriteOnly));
        description.write(xml.toUtf8());
    }

    void TearDown() override
    {
        // Restores the variable as it was found: its old value, or unset if it had none.
        if (hadPassword_)
            qputenv(kPasswordSetting, savedPassword_);
        else
            qunsetenv(kPasswordSetting);
        DataTest::TearDown();
    }

    std::string folder() const { return folder_.toStdString(); }

    // The environment variable from which the demo takes its table password.
    static constexpr char kPasswordSetting[] = "GATEHOLD_DEMO_TABLE_PASSWORD";
    QString folder_;
    QByteArray savedPassword_;
    bool hadPassword_ = false;
};

TEST_F(DemoStartTest, TheHintBeforeTheLoginNamesOnlyUsersWhosePasswordIsStillTheirName)
{
    // Each case names the built-in users whose passwords are changed and the hint expected for the
    // resulting table.
    struct Case {
        const char *what;
        std::vector<std::string> changed; // their passwords are no longer their names
        const char *tablePassword;
        std::string hint; // "{file}" stands for the table file
    };
    const std::string none = "Log in as a user of {file}. No built-in user has his user name as "
                             "password any more; the users the demo starts with are described in "
                             "README.md (Quick start), and deleting the file makes them again.";
    const Case cases[] = {
        {"a new table", {}, "demo", "Log in as master, amy or zed; each password is the user name."},
        {"amy's changed", {"amy"}, "demo", "Log in as master or zed; each password is the user name."},
        {"only amy's left", {"master", "zed"}, "demo", "Log in as amy; the password is the user name."},
        {"all changed", {"master", "amy", "zed"}, "demo", none},
        {"a table it cannot open", {}, "wrong", none},
    };
    // Numbers the cases so that each one gets its own folder, hint1 to hint5, and a fresh table
    // from EnsureDefaultUsersTable.
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = path("hint" + std::to_string(++n) + "/users.db");
        ASSERT_TRUE(EnsureDefaultUsersTable(file, "demo"));
        {
            const TUsersTableFile table(file, "demo");
            for (const std::string &name : c.changed) {
                ASSERT_TRUE(table.Users().FindUser(name));
                // Called right after FindUser has found the user, with a password other than the
                // name, so that user drops out of the hint.
                table.Users().ChangePassword("not " + name);
            }
        }
        std::string hint = c.hint;
        // 6 is the length of "{file}"; only the first placeholder is replaced, and each hint names
        // the file at most once.
        if (auto at = hint.find("{file}"); at != std::string::npos)
            hint.replace(at, 6, file);
        // With table password "wrong" the table cannot be read, so the hint falls back to the same
        // text as when every password has changed.
        EXPECT_EQ(LoginHint(file, c.tablePassword), hint);
    }
}

TEST_F(DemoStartTest, ATableThatCannotBeOpenedIsShownInAnErrorBoxWithItsCause)
{
    const std::string table = folder() + "demo-data/users.db";
    ASSERT_TRUE(EnsureDefaultUsersTable(table, "demo"));
    // Overrides the "demo" set in SetUp, so the component cannot open the table.
    qputenv(kPasswordSetting, "wrong");
    DialogScript person;
    // The script answers the single error box with OK; RunDemo must then return 1 without ever
    // showing the demo window.
    person.answer(QMessageBox::Ok);
    EXPECT_EQ(person.run([&] { return RunDemo(folder()); }), 1);
    ASSERT_TRUE(person.completed()) << person.report().toStdString();
    ASSERT_EQ(person.boxes().size(), 1u);
    EXPECT_EQ(person.boxes()[0].icon, QMessageBox::Critical);
    // The component's text, then the database layer's.
    EXPECT_EQ(person.boxes()[0].text,
              QString::fromStdString("Could not open table users.db in " + folder()
                                     + "demo-data\nTable '" + table
                                     + "' is protected, and no password of the session fits"));
    // No demo window is left visible among the top-level widgets.
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible() && w->objectName() == "DemoWindow");
}

TEST_F(DemoStartTest, TheExitStatusSaysWhetherSomeoneLoggedIn)
{
    // A failed login ends the program through the application, so each case
    // runs in a process of its own (this test program, started again).
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Marks a child process whose script did not finish, kept apart from the demo's own statuses 0
    // and 1.
    constexpr int kScriptUnfinished = 77;
    struct Case {
        const char *what;
        std::function<void(DialogScript &)> script;
        int status;
    };
    // The failed and the cancelled login each end with status 1; a login followed by Quit ends
    // with 0.
    const Case cases[] = {
        {"three wrong passwords",
         [](DialogScript &person) {
             for (int i = 0; i < 3; ++i)
                 typeLogin(person, "amy", "wrong").answer(QMessageBox::Ok);
         },
         1},
        {"the login cancelled",
         [](DialogScript &person) { person.waitFor("Login").key(Qt::Key_Escape); }, 1},
        {"master logs in, then quits",
         [](DialogScript &person) {
             // Once master has logged in, the check presses Quit in the demo window.
             typeLogin(person, "master", "master").waitFor("DemoWindow").check([](QWidget *w) {
                 for (QPushButton *b : w->findChildren<QPushButton *>())
                     if (b->text() == "Quit")
                         QTest::mouseClick(b, Qt::LeftButton);
             });
         },
         0},
    };
    // EXPECT_EXIT runs each case in a child process, and the threadsafe style starts this program
    // again for it; the parent only checks the exit code.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The child exits with the demo's own status only when its script completed, and otherwise
        // with the unfinished mark.
        EXPECT_EXIT(
            {
                DialogScript person;
                c.script(person);
                const int status = person.run([&] { return RunDemo(folder()); });
                const bool finished = person.completed();
                dir_.remove(); // the fixture is not torn down in this process
                std::exit(finished ? status : kScriptUnfinished);
            },
            ::testing::ExitedWithCode(c.status), "");
    }
}

} // namespace
} // namespace gatehold::testing
