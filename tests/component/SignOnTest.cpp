// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// Signing on with the office's directory, against a Kerberos realm, an LDAP
// directory and a PostgreSQL server of the test's own: the server checks a
// person's ticket (gss) or the password his directory keeps (ldap) for the
// members of the table's directory role, and its own passwords for the rest.

#include "GateholdFixture.h"
#include "KerberosRealm.h"
#include "LdapDirectory.h"
#include "PgServer.h"
#include "SecuredServer.h"

#include <DBErrors.h>
#include <Database.h>
#include <Gateholdres.h>
#include <KerberosTicket.h>
#include <SecuredUsersTable.h>
#include <Strings.h>
#include <Table.h>
#include <UsersTable.h>
#include <Usersadm.h>

#include <QLineEdit>
#include <QProcess>
#include <QThread>

#include <cstdlib>

namespace gatehold::testing {
namespace {

constexpr char kTable[] = "staff";
constexpr char kBossPassword[] = "Boss-pw-0!";
constexpr char kAmyTicketPassword[] = "amy-in-kerberos";
constexpr char kCarlDirectoryPassword[] = "carl-in-ldap";

// The lines a Debian server's administrator adds for the directory role.
std::string gssLine()
{
    return "hostgssenc all +staff_directory 127.0.0.1/32 gss include_realm=1"
           " krb_realm=GATEHOLD.TEST map=gatehold";
}

// boss keeps a password of ours; amy (Kerberos) and carl (LDAP) are the
// directory's.
std::vector<TServerPerson> staff()
{
    TServerPerson boss{"boss", "Boss", kBossPassword, 0, 0};
    TServerPerson amy{"amy", "Pond, Amy", "", 0, 3};
    amy.FromDirectory = true;
    TServerPerson carl{"carl", "Carl", "", 0, 4};
    carl.FromDirectory = true;
    return {boss, amy, carl};
}

class SignOnTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const std::string missing = KerberosRealm::Missing(); !missing.empty())
            GTEST_SKIP() << "no Kerberos realm can be made here: " << missing;
        if (const std::string missing = LdapDirectory::Missing(); !missing.empty())
            GTEST_SKIP() << "no LDAP directory can be made here: " << missing;
        // The realm first: the server takes its configuration from the
        // environment the realm sets.
        realm_ = std::make_unique<KerberosRealm>();
        directory_ = std::make_unique<LdapDirectory>();
        PgServerOptions options;
        options.tcp = true;
        options.keytab = realm_->ServiceKeytab("postgres", "localhost");
        options.hbaLines = {gssLine(),
                            "host all +staff_directory 127.0.0.1/32 ldap ldapserver=127.0.0.1"
                            " ldapport=" + std::to_string(directory_->Port())
                                + " ldapprefix=\"uid=\" ldapsuffix=\"," + directory_->PeopleDn()
                                + "\"",
                            "host all +staff_directory all reject",
                            "local all +staff_directory reject"};
        options.identLines = {"gatehold /^(.*)@GATEHOLD\\.TEST$ \\1"};
        server_ = std::make_unique<PgServer>(options);
        superuserUri_ = server_->CreateDatabase();
        database_ = PgServer::DatabaseOf(superuserUri_);
        CreateSecuredUsersTable(superuserUri_, kTable, "", staff());
        uri_ = server_->TcpUri(database_);
        realm_->AddPrincipal("amy", kAmyTicketPassword);
        realm_->AddPrincipal("boss", "boss-in-kerberos");
        realm_->AddPrincipal("nobody", "nobody-in-kerberos");
        directory_->AddPerson("carl", kCarlDirectoryPassword, "Carl");
    }

    std::unique_ptr<TGatehold> bound(TGatehold::SignOnMode mode)
    {
        auto gatehold = BoundComponent(uri_, kTable);
        gatehold->SetSignOn(mode);
        return gatehold;
    }

    // The superuser's view of the server.
    RawSession admin() { return RawSession(superuserUri_); }

    std::unique_ptr<KerberosRealm> realm_;
    std::unique_ptr<LdapDirectory> directory_;
    std::unique_ptr<PgServer> server_;
    std::string superuserUri_;
    std::string database_;
    std::string uri_;
};

// The person who holds a ticket is in at once: no dialog, his name and level
// the server's, the trail's line his, and his password the directory's.
TEST_F(SignOnTest, TheTicketSignsThePersonOnWithoutTheDialog)
{
    realm_->Kinit("amy", kAmyTicketPassword);
    const std::optional<TKerberosTicket> ticket = KerberosTicket();
    ASSERT_TRUE(ticket);
    EXPECT_EQ(ticket->Principal, "amy@GATEHOLD.TEST");
    EXPECT_EQ(ticket->Name, "amy");
    EXPECT_GT(ticket->SecondsLeft, 0);

    for (const TGatehold::SignOnMode mode :
         {TGatehold::SignOnMode::TicketOrDialog, TGatehold::SignOnMode::TicketOnly}) {
        SCOPED_TRACE(int(mode));
        auto gatehold = bound(mode);
        DialogScript person; // nothing to type: a dialog would wait for the watchdog
        ASSERT_TRUE(person.run([&] { return gatehold->Login(); }));
        EXPECT_TRUE(person.completed() && person.boxes().empty()) << person.report().toStdString();
        EXPECT_TRUE(gatehold->SignedOn());
        const TUser &amy = gatehold->CurrentUser();
        EXPECT_EQ(amy.UserName, "amy");
        EXPECT_EQ(amy.RealName, "Pond, Amy");
        EXPECT_EQ(amy.AccessLevel, 3);
        EXPECT_TRUE(amy.Password.empty());
        EXPECT_TRUE(gatehold->AccessLevelOK(3));
        EXPECT_FALSE(gatehold->AccessLevelOK(2));
        // The application's own connections run as him, on the same ticket.
        RawSession his(gatehold->SessionUri());
        EXPECT_EQ(his.value("SELECT session_user"), "amy");

        // A password the directory keeps is not the component's to change.
        DialogScript change;
        change.answer(QMessageBox::Ok);
        EXPECT_FALSE(change.run([&] { return gatehold->ChangeUserPassword(); }));
        ASSERT_EQ(change.boxes().size(), 1u);
        EXPECT_EQ(change.boxes()[0].text.toStdString(), LoadStr(SPasswordIsDirectorys));

        // Logging in again while amy is in is for someone else: where the
        // dialog is allowed it asks, since her ticket would only be hers.
        DialogScript other;
        if (mode == TGatehold::SignOnMode::TicketOrDialog)
            typeLogin(other, "boss", kBossPassword);
        ASSERT_TRUE(other.run([&] { return gatehold->Login(); }));
        EXPECT_TRUE(other.completed()) << other.report().toStdString();
        EXPECT_EQ(gatehold->CurrentUser().UserName,
                  mode == TGatehold::SignOnMode::TicketOrDialog ? "boss" : "amy");
        EXPECT_EQ(gatehold->SignedOn(), mode == TGatehold::SignOnMode::TicketOnly);
    }
    EXPECT_EQ(admin().value("SELECT count(*) FROM \"staff$audit\" WHERE event = 'login'"
                            " AND user_name = 'amy'"),
              "3");
}

// A ticket is checked when a session starts: one that expires leaves the
// sessions open as they are, and no new one starts on it.
TEST_F(SignOnTest, ATicketThatExpiresEndsNoSessionButStartsNoNewOne)
{
    realm_->Kinit("amy", kAmyTicketPassword, "3s");
    auto gatehold = bound(TGatehold::SignOnMode::TicketOnly);
    ASSERT_TRUE(gatehold->Login());
    RawSession own(gatehold->SessionUri());
    QThread::sleep(4);
    EXPECT_EQ(own.value("SELECT session_user"), "amy");
    EXPECT_TRUE(gatehold->IsLoggedIn());
    EXPECT_FALSE(CanConnect(gatehold->SessionUri()));
    // Signing on again says why.
    gatehold->setRaisesExceptions(false);
    EXPECT_FALSE(gatehold->Login());
    EXPECT_EQ(gatehold->error(), TGatehold::Error::SignOnRefused);
    EXPECT_NE(gatehold->errorString().toStdString().find("expired"), std::string::npos)
        << gatehold->errorString().toStdString();
}

// Each way a sign-on fails: the dialog takes over where the application
// allows it, and the application that asked for the ticket alone is told
// why.
TEST_F(SignOnTest, WithoutATicketTheServerTakesTheDialogAsksOrLoginSaysWhy)
{
    struct Case {
        const char *what;
        std::function<void()> prepare;
        const char *reason; // a part of errorString()
    };
    const std::vector<Case> cases = {
        {"no ticket", [&] { realm_->Kdestroy(); }, "no Kerberos ticket"},
        {"an expired ticket",
         [&] {
             realm_->Kinit("amy", kAmyTicketPassword, "2s");
             QThread::sleep(3);
         },
         "expired"},
        // The server's own line for those outside the directory role asks
        // for a password, whatever the principal.
        {"a principal with no role", [&] { realm_->Kinit("nobody", "nobody-in-kerberos"); },
         "password"},
        // boss keeps a password of ours; one that libpq would send from the
        // environment does not stand for his ticket.
        {"a person whose password is ours",
         [&] {
             realm_->Kinit("boss", "boss-in-kerberos");
             ::setenv("PGPASSWORD", kBossPassword, 1);
         },
         "password"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        {
            auto gatehold = bound(TGatehold::SignOnMode::TicketOnly);
            gatehold->setRaisesExceptions(false);
            DialogScript nobody;
            EXPECT_FALSE(nobody.run([&] { return gatehold->Login(); }));
            EXPECT_TRUE(nobody.completed() && nobody.boxes().empty());
            EXPECT_EQ(gatehold->error(), TGatehold::Error::SignOnRefused);
            EXPECT_NE(gatehold->errorString().toStdString().find(c.reason), std::string::npos)
                << gatehold->errorString().toStdString();
            EXPECT_FALSE(gatehold->IsLoggedIn());
            EXPECT_FALSE(gatehold->AccessLevelOK(9));
        }
        {
            auto gatehold = bound(TGatehold::SignOnMode::TicketOrDialog);
            DialogScript person;
            typeLogin(person, "boss", kBossPassword);
            ASSERT_TRUE(LoginAs(*gatehold, person));
            EXPECT_EQ(gatehold->CurrentUser().UserName, "boss");
            EXPECT_EQ(gatehold->CurrentUser().AccessLevel, 0);
            EXPECT_FALSE(gatehold->SignedOn());
        }
        ::unsetenv("PGPASSWORD");
        realm_->Kdestroy();
    }
}

// A ticket is one person's: it signs nobody else on, however the client
// asks, and psql is held to the same.
TEST_F(SignOnTest, AmysTicketGetsNobodyElseIn)
{
    realm_->Kinit("amy", kAmyTicketPassword);
    // carl is a directory person too, whose line is the same gss one.
    for (const char *other : {"carl", "boss"}) {
        SCOPED_TRACE(other);
        TDatabase database;
        database.SetDatabaseName("other");
        database.SetDriverName("STANDARD");
        database.Params().Add("PATH=" + uri_);
        database.Open();
        TTable table;
        table.SetDatabaseName("other");
        table.SetTableName(kTable);
        try {
            table.OpenWithTicket(other);
            ADD_FAILURE() << "signed on as " << other << " with amy's ticket";
        } catch (const EDBEngineError &e) {
            EXPECT_EQ(e.ErrorCode(), TDBErrorCode::LoginRefused) << e.Message();
        }
        QProcess psql;
        psql.setStandardInputFile(QProcess::nullDevice());
        psql.start("psql", {QString::fromStdString(uri_), "-U", other, "-w", "-Atc",
                            "SELECT session_user"});
        ASSERT_TRUE(psql.waitForFinished(20000));
        EXPECT_NE(psql.exitCode(), 0) << psql.readAllStandardOutput().toStdString();
    }
}

// A directory person's password is set nowhere but in the directory: not by
// himself with psql, not by an administrator, not as a temporary one; and a
// table's age does not withhold his level.
TEST_F(SignOnTest, NoFunctionOfTheTableSetsADirectoryPersonsPassword)
{
    realm_->Kinit("amy", kAmyTicketPassword);
    RawSession amy(uri_ + "?user=amy");
    const Outcome own = amy.exec("SELECT \"staff$own_password\"('"
                                 + ScramVerifier("amy", "Mine-now-123!") + "')");
    EXPECT_FALSE(own.ok);
    EXPECT_EQ(own.state, "42501") << own.message;
    EXPECT_NE(own.message.find("directory"), std::string::npos) << own.message;

    RawSession boss(uri_ + "?user=boss&password=" + kBossPassword);
    for (const char *function : {"staff$set_password", "staff$set_temporary"}) {
        SCOPED_TRACE(function);
        const Outcome set = boss.exec(std::string("SELECT \"") + function + "\"('amy', '"
                                      + ScramVerifier("amy", "Known-to-boss-1!") + "')");
        EXPECT_FALSE(set.ok);
        EXPECT_EQ(set.state, "42501") << set.message;
    }
    EXPECT_EQ(admin().value("SELECT (rolpassword IS NULL)::text FROM pg_authid"
                            " WHERE rolname = 'amy'"),
              "true");
    // Only level 0 adds people, from the directory or not; each addition is
    // on the trail, with whose password it is.
    const Outcome added = amy.exec("SELECT \"staff$add_directory\"('eve', 'Eve', 0)");
    EXPECT_EQ(added.state, "42501") << added.message;
    EXPECT_TRUE(boss.exec("SELECT \"staff$add_directory\"('eve', 'Eve', 5)").ok);
    EXPECT_EQ(admin().value("SELECT string_agg(user_name || ': ' || detail, ', ' ORDER BY id)"
                            " FROM \"staff$audit\" WHERE event = 'password-set'"),
              "amy: the directory's, carl: the directory's, eve: the directory's");

    // Long past any age: the directory's own rules apply to him.
    EXPECT_TRUE(boss.exec("SELECT \"staff$set_policy\"('age=1')").ok);
    RawSession superuser = admin();
    superuser.exec("UPDATE \"staff$passwords\" SET set_at = now() - interval '30 days'");
    // boss's password is ours: his level is withheld, until his own change.
    EXPECT_EQ(superuser.value("SELECT \"staff$expire_passwords\"()"), "1");
    EXPECT_EQ(amy.value("SELECT \"Access\" FROM staff WHERE \"User Name\" = 'amy'"), "3");
}

// The administration window says so before anyone types a password for a
// directory person; for the others it asks as ever.
TEST_F(SignOnTest, TheAdministrationWindowSetsNoDirectoryPersonsPassword)
{
    auto gatehold = bound(TGatehold::SignOnMode::NoSignOn);
    DialogScript boss;
    typeLogin(boss, "boss", kBossPassword);
    ASSERT_TRUE(LoginAs(*gatehold, boss));
    DialogScript admin;
    admin.waitFor("UsersAdministration").check([](QWidget *) { ClickUserRow("amy"); });
    admin.click("sbChangeData").click("btnChangePassword").answer(QMessageBox::Ok);
    admin.waitFor("UsersAdministration").check([](QWidget *) {
        EXPECT_FALSE(UsersAdministration->edtNovaSenha->isVisible());
        ClickUserRow("boss");
    });
    admin.click("btnChangePassword").check([](QWidget *) {
        EXPECT_TRUE(UsersAdministration->edtNovaSenha->isVisible());
    });
    admin.click("sbExit"); // nothing typed: nothing to drop
    admin.run([&] { gatehold->UsersAdm(); });
    EXPECT_TRUE(admin.completed()) << admin.report().toStdString();
    ASSERT_FALSE(admin.boxes().empty());
    EXPECT_EQ(admin.boxes()[0].text.toStdString(), LoadStr(SAdmPasswordIsDirectorys));
}

// Where the directory checks the typed password (ldap), the login dialog
// works as ever; the password is the directory's to change, and a person the
// directory no longer has is out.
TEST_F(SignOnTest, TheDirectoryChecksTheTypedPassword)
{
    auto gatehold = bound(TGatehold::SignOnMode::NoSignOn);
    DialogScript wrong;
    typeLogin(wrong, "carl", "not-his").answer(QMessageBox::Ok).key(Qt::Key_Escape);
    EXPECT_FALSE(LoginAs(*gatehold, wrong));
    ASSERT_EQ(wrong.boxes().size(), 1u);
    EXPECT_EQ(wrong.boxes()[0].text.toStdString(), LoadStr(SInvalidPassword));

    DialogScript right;
    typeLogin(right, "carl", kCarlDirectoryPassword);
    ASSERT_TRUE(LoginAs(*gatehold, right));
    EXPECT_EQ(gatehold->CurrentUser().AccessLevel, 4);
    EXPECT_FALSE(gatehold->SignedOn());
    DialogScript change;
    change.answer(QMessageBox::Ok);
    EXPECT_FALSE(change.run([&] { return gatehold->ChangeUserPassword(); }));
    ASSERT_EQ(change.boxes().size(), 1u);
    EXPECT_EQ(change.boxes()[0].text.toStdString(), LoadStr(SPasswordIsDirectorys));

    // Disabled in the directory: the table needs no change.
    directory_->RemovePerson("carl");
    gatehold->Logout();
    DialogScript gone;
    typeLogin(gone, "carl", kCarlDirectoryPassword).answer(QMessageBox::Ok).key(Qt::Key_Escape);
    EXPECT_FALSE(LoginAs(*gatehold, gone));
}

} // namespace
} // namespace gatehold::testing
