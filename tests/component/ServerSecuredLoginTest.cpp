// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// The component on a server-secured users table, through the real dialogs:
// each person logs in to the server as himself, changes his own password
// there, and administers people only when the server says he may.

#include "GateholdFixture.h"
#include "SecuredServer.h"

#include <DBGrid.h>
#include <Table.h>
#include <Translations.h>
#include <UsersTable.h>
#include <Usersadm.h>

#include <QApplication>
#include <QTest>
#include <QThread>

namespace gatehold::testing {
namespace {

const std::vector<TServerPerson> &kStaff = Staff();

class ServerSecuredLoginTest : public ::testing::Test {
protected:
    void SetUp() override { staff_ = std::make_unique<SecuredUsers>(kStaff); }

    std::unique_ptr<TGatehold> bound()
    {
        return BoundComponent(staff_->Uri(), staff_->Table());
    }

    std::unique_ptr<TGatehold> loggedIn(const QString &name, const QString &password)
    {
        auto gatehold = bound();
        DialogScript person;
        typeLogin(person, name, password);
        EXPECT_TRUE(LoginAs(*gatehold, person));
        return gatehold;
    }

    // The server's trail, oldest first: login, event, user name.
    std::vector<std::vector<std::string>> trail()
    {
        return RawSession(staff_->AdminUri())
            .exec("SELECT login, event, user_name FROM \"staff$audit\" WHERE login <> 'postgres'"
                  " ORDER BY id")
            .rows;
    }

    static std::vector<std::string> texts(const DialogScript &person)
    {
        std::vector<std::string> texts;
        for (const SeenMessageBox &box : person.boxes())
            texts.push_back(box.text.toStdString());
        return texts;
    }

    std::unique_ptr<SecuredUsers> staff_;
};

TEST_F(ServerSecuredLoginTest, ThePersonLogsInAsHimselfAndHisLevelIsTheServers)
{
    auto gatehold = bound();
    EXPECT_TRUE(gatehold->ServerSecured());
    DialogScript person;
    // A wrong password, a name nobody has, and a superuser that the server
    // lets in but who is nobody of the table: one message for all three.
    typeLogin(person, "amy", "Amy-pw-4").answer(QMessageBox::Ok);
    typeLogin(person, "nobody", "Amy-pw-3").answer(QMessageBox::Ok);
    typeLogin(person, "postgres", "anything").answer(QMessageBox::Ok);
    EXPECT_FALSE(LoginAs(*gatehold, person));
    EXPECT_EQ(texts(person), std::vector<std::string>(3, "Invalid password"));
    EXPECT_TRUE(gatehold->SessionUri().empty());

    DialogScript again;
    typeLogin(again, "amy", "Amy-pw-3");
    ASSERT_TRUE(LoginAs(*gatehold, again));
    const TUser &amy = gatehold->CurrentUser();
    EXPECT_EQ(amy.UserName, "amy");
    EXPECT_EQ(amy.RealName, "Pond, Amy");
    EXPECT_EQ(amy.AccessLevel, 3);
    EXPECT_GT(amy.UserId, 0);
    EXPECT_TRUE(gatehold->AccessLevelOK(3));
    EXPECT_FALSE(gatehold->AccessLevelOK(2));

    // The application's own connections run as the person.
    RawSession own(gatehold->SessionUri());
    EXPECT_EQ(own.value("SELECT current_user"), "amy");
    // The server recorded the login, and only the one that got in.
    EXPECT_EQ(trail(), (std::vector<std::vector<std::string>>{{"amy", "login", "amy"}}));
}

// What the server refuses after the password (a person disabled, all his
// connections taken) is told with the server's reason, never as a wrong
// password, and the dialog stays for another try.
TEST_F(ServerSecuredLoginTest, ARefusalAfterThePasswordIsToldWithTheServersReason)
{
    ASSERT_TRUE(RawSession(staff_->UriAs("master", "Master-pw1"))
                    .exec("SELECT \"staff$set_login\"('zed', false)")
                    .ok);
    ASSERT_TRUE(RawSession(staff_->AdminUri()).exec("ALTER ROLE amy CONNECTION LIMIT 1").ok);
    RawSession held(staff_->UriAs("amy", "Amy-pw-3"));
    ASSERT_EQ(held.value("SELECT current_user"), "amy");
    const std::string refused = "The server refused the connection, for the reason below\n\n";
    struct Case {
        const char *name, *password, *reason;
    };
    for (const Case &c : {Case{"zed", "Zed-pw-5", "role \"zed\" is not permitted to log in"},
                          Case{"amy", "Amy-pw-3", "too many connections for role \"amy\""}}) {
        SCOPED_TRACE(c.name);
        auto gatehold = bound();
        DialogScript person;
        typeLogin(person, c.name, c.password).answer(QMessageBox::Ok);
        person.key(Qt::Key_Escape);
        EXPECT_FALSE(LoginAs(*gatehold, person));
        const std::vector<std::string> said = texts(person);
        ASSERT_EQ(said.size(), 1u);
        EXPECT_TRUE(said[0].starts_with(refused)) << said[0];
        EXPECT_NE(said[0].find(c.reason), std::string::npos) << said[0];
        EXPECT_EQ(said[0].find("password"), std::string::npos) << said[0];
    }
}

// A person disabled while his application runs loses what the server gave
// him: his sessions end (the component's table's and the application's own,
// opened with SessionUri), and no new one opens.
TEST_F(ServerSecuredLoginTest, ADisabledPersonsRunningApplicationLosesItsSessions)
{
    auto gatehold = loggedIn("zed", "Zed-pw-5");
    RawSession own(gatehold->SessionUri());
    ASSERT_EQ(own.value("SELECT current_user"), "zed");
    RawSession admin(staff_->AdminUri());
    const auto sessions = [&] {
        return admin.value("SELECT count(*) FROM pg_stat_activity WHERE usename = 'zed'");
    };
    ASSERT_NE(sessions(), "0");

    ASSERT_TRUE(RawSession(staff_->UriAs("master", "Master-pw1"))
                    .exec("SELECT \"staff$set_login\"('zed', false)")
                    .ok);
    // The server ends them as it is told to; each goes a moment later.
    for (int i = 0; i < 500 && sessions() != "0"; ++i)
        QThread::msleep(20);
    EXPECT_EQ(sessions(), "0");
    EXPECT_FALSE(own.exec("SELECT 1").ok);
    EXPECT_FALSE(CanConnect(gatehold->SessionUri()));
}

TEST_F(ServerSecuredLoginTest, TheOwnPasswordIsChangedOnTheServerWhichChecksTheOldOne)
{
    auto gatehold = loggedIn("amy", "Amy-pw-3");
    DialogScript person;
    typeChange(person, "Amy-pw-3", "Sea-view-pass-1").answer(QMessageBox::Ok);
    ChangePassword(*gatehold, person);
    EXPECT_EQ(texts(person), std::vector<std::string>{"Password changed"});
    EXPECT_FALSE(CanConnect(staff_->UriAs("amy", "Amy-pw-3")));
    EXPECT_TRUE(CanConnect(staff_->UriAs("amy", "Sea-view-pass-1")));
    EXPECT_EQ(gatehold->CurrentUser().Password, "Sea-view-pass-1");

    // An administrator sets another password meanwhile: the server no
    // longer takes the one amy logged in with, and nothing changes.
    RawSession master(staff_->UriAs("master", "Master-pw1"));
    ASSERT_EQ(master.value("SELECT \"staff$change\"(\"UserId\", \"User Name\", \"Real Name\","
                           " \"Access\"::int, \"User Name\", \"Real Name\", \"Access\"::int, '"
                           + ScramVerifier("amy", "Set-by-admin1")
                           + "') FROM staff WHERE \"User Name\" = 'amy'"),
              "0");
    DialogScript late;
    typeChange(late, "Sea-view-pass-1", "Sea-view-pass-2").answer(QMessageBox::Ok);
    ChangePassword(*gatehold, late);
    EXPECT_EQ(texts(late), std::vector<std::string>{"It was not possible to change password"});
    EXPECT_TRUE(CanConnect(staff_->UriAs("amy", "Set-by-admin1")));
    EXPECT_EQ(gatehold->CurrentUser().Password, "Sea-view-pass-1");
    EXPECT_EQ(trail(), (std::vector<std::vector<std::string>>{{"amy", "login", "amy"},
                                                               {"amy", "own-password-changed", "amy"},
                                                               {"master", "password-set", "amy"}}));
}

TEST_F(ServerSecuredLoginTest, TheAdministrationWindowWorksThroughTheServerForLevelZero)
{
    auto gatehold = loggedIn("master", "Master-pw1");
    DialogScript person;
    person.waitFor("UsersAdministration").check([](QWidget *) {
        const QAbstractItemModel *model = UsersAdministration->DBGrid1->model();
        QStringList names;
        for (int r = 0; r < model->rowCount(); ++r)
            names << model->index(r, 0).data().toString();
        EXPECT_EQ(names, (QStringList{"amy", "zed"})); // master is not listed, as ever
    });
    person.click("sbNewUser")
        .waitFor("NewUser")
        .type("dora")
        .key(Qt::Key_Return)
        .type("Dora Day")
        .key(Qt::Key_Return)
        .type("Dora-pw-1-and-more")
        .key(Qt::Key_Return)
        .type("Dora-pw-1-and-more")
        .key(Qt::Key_Return)
        .key(Qt::Key_Return)
        .answer(QMessageBox::Ok);
    person.waitFor("UsersAdministration").check([](QWidget *) {
        TDBGrid *grid = UsersAdministration->DBGrid1;
        const QModelIndex zed = grid->model()->index(2, 1);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(zed).center());
    });
    person.click("sbDeleteUser").answer(QMessageBox::Yes).answer(QMessageBox::Ok);
    person.click("sbExit");
    person.run([&] { gatehold->UsersAdm(); });
    ASSERT_TRUE(person.completed()) << person.report().toStdString();
    EXPECT_EQ(texts(person), (std::vector<std::string>{"New user has been created",
                                                       "You want really eliminate user zed ?",
                                                       "User was eliminated"}));
    // Dora is a role that logs in; zed's role is gone.
    EXPECT_TRUE(CanConnect(staff_->UriAs("dora", "Dora-pw-1-and-more")));
    RawSession admin(staff_->AdminUri());
    EXPECT_EQ(admin.value("SELECT count(*) FROM pg_roles WHERE rolname = 'zed'"), "0");
    EXPECT_EQ(admin.value("SELECT \"Access\" FROM staff WHERE \"User Name\" = 'dora'"), "10");
    EXPECT_EQ(trail(), (std::vector<std::vector<std::string>>{{"master", "login", "master"},
                                                               {"master", "user-created", "dora"},
                                                               {"master", "user-deleted", "zed"}}));
}

TEST_F(ServerSecuredLoginTest, APersonAboveLevelZeroSeesThePeopleAndTheServerRefusesHisChanges)
{
    auto gatehold = loggedIn("amy", "Amy-pw-3");
    DialogScript person;
    person.waitFor("UsersAdministration")
        .click("sbNewUser")
        .waitFor("NewUser")
        .type("eve")
        .key(Qt::Key_Return)
        .type("Eve")
        .key(Qt::Key_Return)
        .type("Eve-pw-1-and-more")
        .key(Qt::Key_Return)
        .type("Eve-pw-1-and-more")
        .key(Qt::Key_Return)
        .key(Qt::Key_Return)
        .answer(QMessageBox::Ok);
    // Raising herself: the row posts when the window is left, the server
    // refuses, and the window stays until the edit is dropped.
    person.waitFor("UsersAdministration").click("sbChangeAccess").key(Qt::Key_Home);
    person.click("sbExit").answer(QMessageBox::Ok);
    person.waitFor("UsersAdministration").check([&](QWidget *) {
        gatehold->findChild<TTable *>()->Cancel();
    });
    person.click("sbExit");
    person.run([&] { gatehold->UsersAdm(); });
    ASSERT_TRUE(person.completed()) << person.report().toStdString();
    const std::vector<std::string> said = texts(person);
    ASSERT_GE(said.size(), 2u);
    EXPECT_EQ(said[0], "Imposible to add new user");
    EXPECT_EQ(said[1], "You are not allowed to make this change");
    // The server's own words stay under it.
    const std::string detail = person.boxes()[1].detail.toStdString();
    EXPECT_NE(detail.find("only a person at level 0"), std::string::npos) << detail;
    RawSession admin(staff_->AdminUri());
    EXPECT_EQ(admin.value("SELECT count(*) FROM pg_roles WHERE rolname = 'eve'"), "0");
    EXPECT_EQ(admin.value("SELECT \"Access\" FROM staff WHERE \"User Name\" = 'amy'"), "3");
}

// The server's refusals reach the person in the installed language: what
// they mean first, the server's own words under it. Refused changes leave
// everything as it was, so each case starts where the one before ended.
TEST_F(ServerSecuredLoginTest, TheServersRefusalsAreToldInTheInstalledLanguageOverItsWords)
{
    struct Case {
        const char *what;
        bool amyAlone;      // first: amy to level 0, and master no longer logs in
        const char *locale; // "" for English
        Qt::Key level;      // Home: level 0; End: No Access
        const char *text;
        const char *serverSaid;
    };
    const Case cases[] = {
        {"amy, at level 3, raises herself", false, "pt_BR", Qt::Key_Home,
         "Você não tem permissão para fazer esta alteração", "only a person at level 0"},
        {"amy, the last at level 0 who can log in, lowers herself", true, "es_ES", Qt::Key_End,
         "Debe quedar al menos una persona de nivel 0 que pueda iniciar sesión",
         "who can log in must stay"},
        {"the same in English", false, "", Qt::Key_End,
         "At least one person at level 0 who can log in must remain", "who can log in must stay"},
    };
    struct English {
        ~English() { RemoveTranslator(); }
    } english;
    RawSession master(staff_->UriAs("master", "Master-pw1"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.amyAlone) {
            const Outcome raised = master.exec(
                "SELECT \"staff$change\"(\"UserId\", \"User Name\", \"Real Name\","
                " \"Access\"::int, \"User Name\", \"Real Name\", 0, NULL) FROM staff"
                " WHERE \"User Name\" = 'amy'");
            ASSERT_TRUE(raised.ok) << raised.message;
            const Outcome stopped = master.exec("SELECT \"staff$set_login\"('master', false)");
            ASSERT_TRUE(stopped.ok) << stopped.message;
        }
        RemoveTranslator();
        if (*c.locale) {
            ASSERT_TRUE(InstallTranslator(QLocale(c.locale)));
        }
        auto gatehold = loggedIn("amy", "Amy-pw-3");
        DialogScript person;
        person.waitFor("UsersAdministration").check([](QWidget *) {
            TDBGrid *grid = UsersAdministration->DBGrid1;
            const QModelIndex amy = grid->model()->index(0, 1); // amy, zed
            ASSERT_EQ(grid->model()->index(0, 0).data().toString(), "amy");
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(amy).center());
        });
        person.click("sbChangeAccess").key(c.level);
        person.click("sbExit").answer(QMessageBox::Ok);
        person.waitFor("UsersAdministration").check([&](QWidget *) {
            gatehold->findChild<TTable *>()->Cancel();
        });
        person.click("sbExit");
        person.run([&] { gatehold->UsersAdm(); });
        ASSERT_TRUE(person.completed()) << person.report().toStdString();
        ASSERT_EQ(person.boxes().size(), 1u);
        const SeenMessageBox &box = person.boxes()[0];
        EXPECT_EQ(box.icon, QMessageBox::Critical);
        EXPECT_EQ(box.text, c.text);
        EXPECT_NE(box.detail.toStdString().find(c.serverSaid), std::string::npos)
            << box.detail.toStdString();
    }
    RawSession admin(staff_->AdminUri());
    EXPECT_EQ(admin.value("SELECT \"Access\" FROM staff WHERE \"User Name\" = 'amy'"), "0");
}

} // namespace
} // namespace gatehold::testing
