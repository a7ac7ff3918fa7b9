// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// Logging in through the real dialog with real keys, the access check, and
// the automatic login of a loaded component.

#include "GateholdFixture.h"

#include <Application.h>
#include <ComponentStream.h>
#include <DBErrors.h>
#include <Login.h>
#include <Pictures.h>
#include <Table.h>
#include <Translations.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace gatehold::testing {
namespace {

using LoginTest = GateholdTest;
// The cases that read and write the table run on both engines.
using LoginEngineTest = GateholdEngineTest;

void ExpectUser(const TUser &user, const char *name, const char *realName, int id, int access,
                const char *password)
{
    EXPECT_EQ(user.UserName, name);
    EXPECT_EQ(user.RealName, realName);
    EXPECT_EQ(user.UserId, id);
    EXPECT_EQ(user.AccessLevel, access);
    EXPECT_EQ(user.Password, password);
}

std::vector<std::string> Texts(const DialogScript &person)
{
    std::vector<std::string> texts;
    for (const SeenMessageBox &box : person.boxes()) {
        EXPECT_EQ(box.icon, QMessageBox::Warning);
        texts.push_back(box.text.toStdString());
    }
    return texts;
}

TEST_P(LoginEngineTest, NameEnterPasswordEnterLogsIn)
{
    auto gatehold = bound();
    DialogScript person;
    typeLogin(person, "amy", "pw-amy");
    EXPECT_TRUE(LoginAs(*gatehold, person));
    EXPECT_TRUE(person.boxes().empty());
    ExpectUser(gatehold->CurrentUser(), "amy", "Pond, Amy", 2, 3, "pw-amy");
    EXPECT_EQ(uLogin, nullptr);
    EXPECT_TRUE(usersTable(*gatehold).Active()); // left open for what follows
}

TEST_F(LoginTest, TabFromThePasswordAClickOnOkOrBacktabToOkEndTheShowingToo)
{
    const std::vector<std::pair<const char *, std::function<void(DialogScript &)>>> ways = {
        {"Tab from the password",
         [](DialogScript &p) {
             p.waitFor("Login").type("amy").key(Qt::Key_Return).type("pw-amy").key(Qt::Key_Tab);
         }},
        {"a click on OK",
         [](DialogScript &p) {
             p.waitFor("Login").type("amy").key(Qt::Key_Tab).type("pw-amy").click("OKBtn");
         }},
        {"Shift+Tab to Cancel, then to OK",
         [](DialogScript &p) {
             p.waitFor("Login").key(Qt::Key_Return).type("pw-amy").key(Qt::Key_Backtab);
             p.type("amy").key(Qt::Key_Backtab).check([](QWidget *w) {
                 EXPECT_EQ(QApplication::focusWidget(), w->findChild<QWidget *>("CancelBtn"));
                 EXPECT_TRUE(w->isVisible()); // reaching Cancel ends nothing
             });
             p.key(Qt::Key_Backtab);
         }},
    };
    auto gatehold = bound();
    for (const auto &[what, script] : ways) {
        SCOPED_TRACE(what);
        DialogScript person;
        script(person);
        EXPECT_TRUE(LoginAs(*gatehold, person));
        EXPECT_TRUE(person.boxes().empty());
        EXPECT_EQ(gatehold->CurrentUser().UserName, "amy");
    }
}

TEST_F(LoginTest, EscapeEndsAtOnceWithoutAMessageAndChangesNoOne)
{
    auto gatehold = loggedIn("amy", "pw-amy");

    DialogScript person;
    person.waitFor("Login").type("master").key(Qt::Key_Return).type("master").key(
        Qt::Key_Escape);
    EXPECT_FALSE(LoginAs(*gatehold, person));
    EXPECT_TRUE(person.boxes().empty());
    ExpectUser(gatehold->CurrentUser(), "amy", "Pond, Amy", 2, 3, "pw-amy");
}

TEST_F(LoginTest, AWrongPasswordWarnsAndTheNextShowingKeepsWhatWasTyped)
{
    auto gatehold = bound();
    DialogScript person;
    typeLogin(person, "amy", "nope").answer(QMessageBox::Ok);
    person.waitFor("Login").check([](QWidget *w) {
        auto *name = w->findChild<QLineEdit *>("Usuario");
        EXPECT_EQ(QApplication::focusWidget(), name);
        EXPECT_EQ(name->selectedText(), "amy");
        EXPECT_EQ(w->findChild<QLineEdit *>("Senha")->text(), "nope");
    });
    // Enter selects the old password on the way, so typing replaces it.
    person.key(Qt::Key_Return).type("pw-amy").key(Qt::Key_Return);
    EXPECT_TRUE(LoginAs(*gatehold, person));
    EXPECT_EQ(Texts(person), std::vector<std::string>{"Invalid password"});
    EXPECT_EQ(person.boxes()[0].caption, "Warning");
    EXPECT_EQ(gatehold->CurrentUser().Password, "pw-amy");
}

// Under Brazilian Portuguese the dialog and its warning speak Portuguese;
// the picture is kept as login-pt_BR.png.
TEST_F(LoginTest, UnderBrazilianPortugueseTheDialogAndItsWarningArePortuguese)
{
    ASSERT_TRUE(InstallTranslator(QLocale("pt_BR")));
    struct English {
        ~English() { RemoveTranslator(); }
    } english;
    auto gatehold = bound();
    QImage picture;
    DialogScript person;
    person.waitFor("Login").check([&](QWidget *w) {
        EXPECT_EQ(w->windowTitle(), "Acesso ao Sistema");
        EXPECT_EQ(w->findChild<QLabel *>("lblUserName")->text(), "Digite seu nome de &usuário:");
        EXPECT_EQ(w->findChild<QLabel *>("lblPassword")->text(), "Digite sua &senha");
        EXPECT_EQ(w->findChild<QPushButton *>("OKBtn")->text(), "OK");
        EXPECT_EQ(w->findChild<QPushButton *>("CancelBtn")->text(), "Cancelar");
        // Alt with the translated letter reaches the edit.
        QTest::keyClick(w, Qt::Key_S, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), w->findChild<QLineEdit *>("Senha"));
        w->findChild<QLineEdit *>("Usuario")->setFocus();
    });
    person.type("amy").key(Qt::Key_Return).type("nope").check([&](QWidget *w) {
        picture = w->grab().toImage();
    });
    person.key(Qt::Key_Return).answer(QMessageBox::Ok).waitFor("Login").key(Qt::Key_Escape);
    EXPECT_FALSE(LoginAs(*gatehold, person));
    ASSERT_EQ(person.boxes().size(), 1u);
    EXPECT_EQ(person.boxes()[0].caption, "Aviso");
    EXPECT_EQ(person.boxes()[0].text, "Senha inválida");
    KeepPicture(picture, "login-pt_BR.png", {1, 1}, 50);
}

TEST_P(LoginEngineTest, ThreeFailuresGiveThreeWarningsAndNoFourthShowing)
{
    auto gatehold = bound();
    DialogScript person;
    typeLogin(person, "nobody", "x").answer(QMessageBox::Ok);
    typeLogin(person, "amy", "PW-AMY").answer(QMessageBox::Ok); // letter case counts
    typeLogin(person, "Amy", "pw-amy").answer(QMessageBox::Ok); // in the name too
    EXPECT_FALSE(LoginAs(*gatehold, person)); // a fourth showing would time the script out
    EXPECT_EQ(Texts(person), (std::vector<std::string>{"Invalid user name", "Invalid password",
                                                       "Invalid user name"}));
    ExpectUser(gatehold->CurrentUser(), "", "", 0, 10, "");
}

TEST_F(LoginTest, AnEmptyStoredPasswordIsMatchedOnlyByAnEmptyOne)
{
    auto gatehold = bound();
    DialogScript wrong;
    typeLogin(wrong, "carl", "x").answer(QMessageBox::Ok);
    wrong.waitFor("Login").key(Qt::Key_Escape);
    EXPECT_FALSE(LoginAs(*gatehold, wrong));
    EXPECT_EQ(Texts(wrong), std::vector<std::string>{"Invalid password"});

    DialogScript right;
    typeLogin(right, "carl", "");
    EXPECT_TRUE(LoginAs(*gatehold, right));
    ExpectUser(gatehold->CurrentUser(), "carl", "Zimmer, Carl", 3, 9, "");
}

// A row damaged by another program must never give more than it says: an
// access level that is empty or off the scale reads as no access, and an
// empty password field matches nothing, not even an empty password.
TEST_P(LoginEngineTest, ADamagedRowGivesNoAccessOrNoLogin)
{
    writeNull("users.db", "Access", "INTEGER", "\"User Name\" = 'amy'");
    execElsewhere("users.db", "UPDATE {table} SET \"Access\" = -5 WHERE \"User Name\" = 'eve'");
    execElsewhere("users.db",
                  "UPDATE {table} SET \"Access\" = 1099511627776 WHERE \"User Name\" = 'zed'");
    writeNull("users.db", "Password", "BLOB", "\"User Name\" = 'carl'");
    auto gatehold = bound();
    for (const auto &[name, password] : {std::pair{"amy", "pw-amy"}, std::pair{"eve", "pw-eve"},
                                         std::pair{"zed", "zz"}}) {
        DialogScript person;
        typeLogin(person, name, password);
        EXPECT_TRUE(LoginAs(*gatehold, person)) << name;
        EXPECT_EQ(gatehold->CurrentUser().AccessLevel, 10) << name;
        EXPECT_FALSE(gatehold->AccessLevelOK(9)) << name;
    }
    DialogScript carl;
    typeLogin(carl, "carl", "").answer(QMessageBox::Ok);
    carl.waitFor("Login").key(Qt::Key_Escape);
    EXPECT_FALSE(LoginAs(*gatehold, carl));
    EXPECT_EQ(Texts(carl), std::vector<std::string>{"Invalid password"});
    EXPECT_EQ(gatehold->CurrentUser().UserName, "zed");
}

// Someone at a desk where amy is logged in types master's name: the failed
// tries must not leave master's name in CurrentUser, or the next password
// change would overwrite master's password.
TEST_F(LoginTest, AFailedLoginLeavesTheEarlierUserWhole)
{
    auto gatehold = loggedIn("amy", "pw-amy");

    DialogScript intruder;
    for (const char *guess : {"guess", "master1", "Master"})
        typeLogin(intruder, "master", guess).answer(QMessageBox::Ok);
    EXPECT_FALSE(LoginAs(*gatehold, intruder));
    ExpectUser(gatehold->CurrentUser(), "amy", "Pond, Amy", 2, 3, "pw-amy");
    EXPECT_FALSE(gatehold->AccessLevelOK(0));

    DialogScript change;
    typeChange(change, "pw-amy", "taken by now").answer(QMessageBox::Ok);
    ChangePassword(*gatehold, change);
    EXPECT_EQ(storedPassword("master"), EncryptPassword("master"));
    EXPECT_EQ(storedPassword("amy"), EncryptPassword("taken by now"));
}

TEST_F(LoginTest, AccessLevelOKAnswersByTheLevelOfTheUserLoggedIn)
{
    struct Case {
        const char *user; // nullptr: nobody has logged in
        const char *password;
        std::vector<std::pair<int, bool>> answers;
    };
    const std::vector<Case> cases = {
        {nullptr, nullptr, {{-1, false}, {9, false}, {10, true}, {11, true}}},
        {"master", "master", {{-1, false}, {0, true}, {10, true}}},
        {"amy", "pw-amy", {{-1, false}, {2, false}, {3, true}, {9, true}}},
        {"zed", "zz", {{0, false}, {9, false}, {10, true}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.user ? c.user : "nobody");
        auto gatehold = bound();
        if (c.user) {
            DialogScript person;
            typeLogin(person, c.user, c.password);
            ASSERT_TRUE(LoginAs(*gatehold, person));
        }
        for (const auto &[level, expected] : c.answers)
            EXPECT_EQ(gatehold->AccessLevelOK(level), expected) << "level " << level;
    }
}

// "eve" has the real name "amy": in real-name order a search on the first
// field of the index would find her.
TEST_P(LoginEngineTest, UsersAreFoundByNameWhateverTheTableOrder)
{
    auto gatehold = bound();
    TTable &table = usersTable(*gatehold);
    table.SetIndexFieldNames("Real Name");
    DialogScript person;
    typeLogin(person, "amy", "pw-amy");
    EXPECT_TRUE(LoginAs(*gatehold, person));
    ExpectUser(gatehold->CurrentUser(), "amy", "Pond, Amy", 2, 3, "pw-amy");
    EXPECT_EQ(table.IndexFieldNames(), "Real Name");

    DialogScript change;
    typeChange(change, "pw-amy", "fresh as spring rain").answer(QMessageBox::Ok);
    ChangePassword(*gatehold, change);
    EXPECT_EQ(storedPassword("amy"), EncryptPassword("fresh as spring rain"));
    EXPECT_EQ(storedPassword("eve"), EncryptPassword("pw-eve"));
    EXPECT_EQ(table.IndexFieldNames(), "Real Name");
}

TEST_F(LoginTest, ATableThatCannotOpenFailsBeforeAnyDialog)
{
    TGatehold gatehold;
    gatehold.SetName("Gatehold1");
    gatehold.SetTablePassword(kTablePassword);
    DialogScript nobody;
    EXPECT_THROW(nobody.run([&] { return gatehold.Login(); }), EGateholdError);
    EXPECT_EQ(uLogin, nullptr);
}

// Records each showing of the login dialog, however short, and whether the
// table was open when it first showed and when it first painted.
class ShowingsSeen : public QObject {
public:
    explicit ShowingsSeen(const TTable &table) : table_(table) { qApp->installEventFilter(this); }
    int count = 0;
    bool openAtFirstShowing = false;
    int paints = 0;
    bool openAtFirstPaint = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == "Login" && count++ == 0)
            openAtFirstShowing = table_.Active();
        if (event->type() == QEvent::Paint && watched->objectName() == "Login" && paints++ == 0)
            openAtFirstPaint = table_.Active();
        return false;
    }

private:
    const TTable &table_;
};

// The table password's check runs while the dialog shows. A wrong one still
// refuses the table with OpenTable's own error and its cause: the dialog
// closes by itself, or, when OK came first, the login waits for the check
// and logs no one in.
TEST_F(LoginTest, AWrongTablePasswordIsFoundWhileTheDialogShowsAndRefusesTheTable)
{
    const std::vector<std::pair<const char *, std::function<void(DialogScript &)>>> people = {
        {"nobody types", [](DialogScript &) {}},
        {"a name and password typed at once", [](DialogScript &p) { typeLogin(p, "amy", "pw-amy"); }},
    };
    const std::string message = "Could not open table users.db in " + dir_.path().toStdString();
    const std::string cause = "Table '" + dir_.path().toStdString()
                              + "/users.db' is protected, and no password of the session fits";
    for (const auto &[what, script] : people) {
        SCOPED_TRACE(what);
        auto gatehold = bound();
        gatehold->CloseTable();
        gatehold->SetTablePassword("guess");
        ShowingsSeen seen(usersTable(*gatehold));
        DialogScript person;
        script(person);
        std::string said, saidUnder;
        try {
            person.run([&] { return gatehold->Login(); });
            ADD_FAILURE() << "the login did not fail";
        } catch (const EGateholdError &e) {
            said = e.what();
            try {
                std::rethrow_if_nested(e);
            } catch (const std::exception &under) {
                saidUnder = under.what();
            }
        }
        EXPECT_EQ(said, message);
        EXPECT_EQ(saidUnder, cause);
        EXPECT_EQ(seen.count, 1); // shown before the check said no
        EXPECT_FALSE(seen.openAtFirstShowing);
        EXPECT_FALSE(usersTable(*gatehold).Active());
        EXPECT_EQ(uLogin, nullptr);
        ExpectUser(gatehold->CurrentUser(), "", "", 0, 10, "");
        // Its own OpenTable says the same.
        try {
            gatehold->OpenTable();
            ADD_FAILURE() << "the table opened";
        } catch (const EGateholdError &e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
}

// The right table password: the dialog shows and paints while the table is
// still closed, the check runs by itself once it has painted, and a login
// whose OK comes first waits for it. So it goes for a component whose
// setters bound it in code (its table password, then its table, as a
// program's own code sets them) and for one whose table was closed since.
TEST_F(LoginTest, TheDialogShowsBeforeTheTablePasswordIsCheckedAndTheLoginWaitsForIt)
{
    for (const bool closedSince : {false, true})
    for (const bool typedAtOnce : {true, false}) {
        SCOPED_TRACE(typedAtOnce ? "typed at once" : "typed once the table has opened");
        SCOPED_TRACE(closedSince ? "closed since" : "as the setters left it");
        auto gatehold = bound();
        if (closedSince)
            gatehold->CloseTable();
        EXPECT_FALSE(usersTable(*gatehold).Active());
        ShowingsSeen seen(usersTable(*gatehold));
        DialogScript person;
        bool openBeforeTyping = false;
        if (!typedAtOnce)
            person.waitFor("Login").check([&](QWidget *) {
                // Nobody touches the dialog: the check ends and opens the
                // table on its own.
                const QDeadlineTimer deadline(5000);
                while (!usersTable(*gatehold).Active() && !deadline.hasExpired())
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                openBeforeTyping = usersTable(*gatehold).Active();
            });
        typeLogin(person, "amy", "pw-amy");
        EXPECT_TRUE(LoginAs(*gatehold, person));
        EXPECT_EQ(seen.count, 1);
        EXPECT_FALSE(seen.openAtFirstShowing);
        EXPECT_FALSE(seen.openAtFirstPaint);
        EXPECT_EQ(openBeforeTyping, !typedAtOnce);
        EXPECT_TRUE(usersTable(*gatehold).Active());
        ExpectUser(gatehold->CurrentUser(), "amy", "Pond, Amy", 2, 3, "pw-amy");
    }
}

TEST_F(LoginTest, TheDialogIsFreedWhenATableOperationFails)
{
    auto gatehold = bound();
    gatehold->OpenTable(); // so that nothing opens it again behind the dialog
    QPointer<QWidget> dialog;
    DialogScript person;
    person.waitFor("Login").check([&](QWidget *w) {
        dialog = w;
        gatehold->CloseTable(); // the search that follows cannot run
    });
    person.type("amy").key(Qt::Key_Return).type("pw-amy").key(Qt::Key_Return);
    EXPECT_THROW(LoginAs(*gatehold, person), EDatabaseError);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(uLogin, nullptr);
    ExpectUser(gatehold->CurrentUser(), "", "", 0, 10, "");
}

std::string Description(const std::string &dir, bool autoLogin)
{
    return R"(<component class="TGatehold" name="Security">
  <property name="AutoLogin">)" + std::string(autoLogin ? "true" : "false") + R"(</property>
  <property name="DatabaseName">dbUsers</property>
  <property name="TableDir">)" + dir + R"(</property>
  <property name="TablePassword">)" + kTablePassword + R"(</property>
  <property name="TableName">users.db</property>
</component>)";
}

TEST_F(LoginTest, AnAutomaticLoginLogsInWhileTheComponentLoads)
{
    DialogScript person;
    typeLogin(person, "zed", "zz");
    std::unique_ptr<TComponent> loaded(person.run([&] {
        return ReadComponent(QByteArray::fromStdString(Description(dir_.path().toStdString(), true)),
                             nullptr);
    }));
    ASSERT_TRUE(person.completed()) << person.report().toStdString();
    ExpectUser(static_cast<TGatehold &>(*loaded).CurrentUser(), "zed", "Brown, Zed", 4, 10, "zz");
}

TEST_F(LoginTest, ACancelledAutomaticLoginEndsTheApplication)
{
    DialogScript person;
    person.waitFor("Login").key(Qt::Key_Escape);
    std::unique_ptr<TComponent> loaded(person.run([&] {
        return ReadComponent(QByteArray::fromStdString(Description(dir_.path().toStdString(), true)),
                             nullptr);
    }));
    ASSERT_TRUE(person.completed()) << person.report().toStdString();
    EXPECT_TRUE(Application->Terminated());
    // The quit is queued for the first loop that runs: this one. The
    // watchdog goes with the test, or it would end a later test's loop.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(kWatchdogResult); });
    watchdog.start(5000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, LoginEngineTest,
                         ::testing::Values(Engine::File, Engine::Server), EngineName);

} // namespace
} // namespace gatehold::testing
