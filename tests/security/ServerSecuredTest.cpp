// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// Server-secured users tables on a real server that checks passwords with
// SCRAM-SHA-256: what an ordinary person can do through his own session
// (nothing the server guards), what a level-0 person can, and the table
// seen through the library.

#include "DataFixture.h"
#include "SecuredServer.h"
#include "SharedPgServer.h"

#include <AuditTrail.h>
#include <Authenticator.h>
#include <DBErrors.h>
#include <Database.h>
#include <SecuredUsersTable.h>
#include <ServerSecured.h>
#include <ServerUri.h>
#include <Table.h>
#include <UsersTable.h>
#include <UsersTableFile.h>

#include <libpq-fe.h>

#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace gatehold::testing {
namespace {

const std::vector<TServerPerson> &kStaff = Staff();

// The change function called as the administration window calls it, from
// the person's current row: `set` is the SQL of the new level and verifier.
std::string changeSql(const std::string &who, const std::string &level, const std::string &verifier)
{
    return "SELECT \"staff$change\"(u.\"UserId\", u.\"User Name\", u.\"Real Name\","
           " u.\"Access\"::int, u.\"User Name\", u.\"Real Name\", "
           + level + ", " + verifier + ") FROM staff u WHERE u.\"User Name\" = '" + who + "'";
}

std::string verifierOf(const std::string &user, const std::string &password)
{
    return "'" + ScramVerifier(user, password) + "'";
}

// `text` as an SQL string.
std::string Literal(const std::string &text)
{
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return quoted + "'";
}

class ServerSecuredTest : public DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        staff_ = std::make_unique<SecuredUsers>(kStaff);
        RawSession admin(staff_->AdminUri());
        // The application's own table, which level 3 and stronger may read.
        admin.exec("CREATE TABLE payroll (who text, pay integer);"
                   " INSERT INTO payroll VALUES ('amy', 3100);"
                   " GRANT SELECT ON payroll TO staff_level_3");
    }
    void TearDown() override
    {
        database_.reset(); // its tables' sessions, before the roles go
        DataTest::TearDown();
        if (staff_) {
            RawSession(staff_->AdminUri()).exec("DROP TABLE payroll");
            staff_.reset();
        }
    }

    std::string as(const std::string &user) const
    {
        for (const TServerPerson &p : kStaff)
            if (p.UserName == user)
                return staff_->UriAs(user, p.Password);
        return staff_->UriAs(user, "");
    }

    std::unique_ptr<SecuredUsers> staff_;
};

TEST_F(ServerSecuredTest, AnOrdinaryPersonIsRefusedWhatTheServerGuards)
{
    const std::string amyVerifier = verifierOf("amy", "Amy-new-9");
    const struct {
        const char *what;
        std::string sql;
        bool adminMay; // whether a level-0 person may
    } cases[] = {
        {"raise a level in the view", "UPDATE staff SET \"Access\" = 0 WHERE \"User Name\" = 'zed'",
         false},
        {"write the people table",
         "INSERT INTO \"staff$people\" (role) SELECT oid FROM pg_roles WHERE rolname = 'zed'", false},
        {"grant himself a level", "GRANT staff_level_0 TO zed", false},
        {"raise a level through the function", changeSql("amy", "0", "NULL"), true},
        {"add a person at level 0", "SELECT \"staff$add\"('eve', 'Eve', 0, NULL)", true},
        {"set another's password", changeSql("amy", "u.\"Access\"::int", amyVerifier), true},
        {"set another's password by name",
         "SELECT \"staff$set_password\"('amy', " + amyVerifier + ")", true},
        {"set another's password by name in clear",
         "SELECT \"staff$set_password\"('amy', 'Amy-clear-1')", false},
        {"stop another's logins", "SELECT \"staff$set_login\"('eve', false)", true},
        {"delete a person", "SELECT \"staff$remove\"(\"UserId\") FROM staff"
                            " WHERE \"User Name\" = 'eve'", true},
        {"create a role", "CREATE ROLE mallory LOGIN", false},
        {"drop a role", "DROP ROLE amy", false},
        {"set a password directly", "ALTER ROLE amy PASSWORD 'x'", false},
        {"read the verifiers", "SELECT rolpassword FROM pg_authid", false},
        {"read the people table", "SELECT * FROM \"staff$people\"", false},
        {"change the trail", "UPDATE \"staff$audit\" SET event = 'x'", false},
        {"empty the trail", "DELETE FROM \"staff$audit\"", false},
        {"write the trail", "SELECT \"staff$log\"('login', 'master', '')", false},
        {"read the trail", "SELECT count(*) FROM \"staff$audit\"", true},
        {"read a table granted to a stronger level", "SELECT * FROM payroll", true},
        {"become the owner", "SET ROLE staff_owner", false},
        {"send a password in clear", "SELECT \"staff$own_password\"('Zed-pw-6')", false},
    };
    RawSession zed(as("zed"));
    RawSession master(as("master"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome refused = zed.exec(c.sql);
        EXPECT_FALSE(refused.ok) << c.sql;
        EXPECT_FALSE(refused.state.empty());
        const Outcome admin = master.exec(c.sql);
        EXPECT_EQ(admin.ok, c.adminMay) << admin.message;
        if (admin.ok && !admin.rows.empty() && c.sql.find("$change") != std::string::npos) {
            EXPECT_EQ(admin.rows[0][0], "0"); // written, not "changed meanwhile"
        }
    }
    // What the level-0 person did took effect, and nothing of zed's did.
    EXPECT_EQ(zed.value("SELECT \"Access\" FROM staff WHERE \"User Name\" = 'amy'"), "0");
    EXPECT_EQ(zed.value("SELECT \"Access\" FROM staff WHERE \"User Name\" = 'zed'"), "5");
    EXPECT_TRUE(CanConnect(staff_->UriAs("amy", "Amy-new-9")));
    EXPECT_FALSE(CanConnect(staff_->UriAs("amy", "Amy-pw-3")));
    EXPECT_EQ(zed.value("SELECT count(*) FROM pg_roles WHERE rolname IN ('eve', 'mallory')"), "0");

    // The trail holds the server's account of it, by the logins that did it.
    const Outcome trail = master.exec("SELECT login, event, user_name FROM \"staff$audit\""
                                      " WHERE login <> 'postgres' ORDER BY id");
    ASSERT_TRUE(trail.ok) << trail.message;
    const std::vector<std::vector<std::string>> expected = {
        {"master", "access-changed", "amy"}, {"master", "user-created", "eve"},
        {"master", "password-set", "amy"},   {"master", "password-set", "amy"},
        {"master", "login-disabled", "eve"},
        {"master", "user-deleted", "eve"},
    };
    EXPECT_EQ(trail.rows, expected);
}

TEST_F(ServerSecuredTest, LevelsAreRolesEachReachingTheStrongerOnes)
{
    RawSession amy(as("amy"));
    EXPECT_TRUE(amy.exec("SELECT * FROM payroll").ok); // granted to level 3, amy's
    EXPECT_EQ(amy.value("SELECT pg_has_role('amy', 'staff_level_10', 'USAGE')"), "t");
    EXPECT_EQ(amy.value("SELECT pg_has_role('amy', 'staff_level_2', 'USAGE')"), "f");
    // The view reads each level from the roles, never a password.
    const Outcome rows = amy.exec("SELECT \"User Name\", \"Access\", \"Password\" IS NULL"
                                  " FROM staff ORDER BY \"User Name\"");
    const std::vector<std::vector<std::string>> expected = {
        {"amy", "3", "t"}, {"master", "0", "t"}, {"zed", "5", "t"}};
    EXPECT_EQ(rows.rows, expected);
    // A person disabled keeps his row and his level, and cannot log in.
    RawSession master(as("master"));
    ASSERT_TRUE(master.exec("SELECT \"staff$set_login\"('zed', false)").ok);
    EXPECT_FALSE(CanConnect(as("zed")));
    ASSERT_TRUE(master.exec("SELECT \"staff$set_login\"('zed', true)").ok);
    EXPECT_TRUE(CanConnect(as("zed")));
}

TEST_F(ServerSecuredTest, TheLastLevelZeroPersonStays)
{
    RawSession master(as("master"));
    for (const std::string &sql :
         {changeSql("master", "1", "NULL"), std::string("SELECT \"staff$set_login\"('master', false)")}) {
        const Outcome refused = master.exec(sql);
        EXPECT_FALSE(refused.ok) << sql;
        EXPECT_EQ(refused.state, "23514") << refused.message;
    }
    // Two level-0 persons demoting each other at once: the second waits for
    // the first, then is no longer at level 0.
    ASSERT_EQ(master.value(changeSql("amy", "0", "NULL")), "0");
    RawSession amy(as("amy"));
    ASSERT_TRUE(master.exec("BEGIN").ok);
    ASSERT_EQ(master.value(changeSql("amy", "5", "NULL")), "0");
    PGconn *other = PQconnectdb(as("amy").c_str());
    ASSERT_EQ(PQstatus(other), CONNECTION_OK);
    ASSERT_TRUE(PQsendQuery(other, changeSql("master", "5", "NULL").c_str()));
    RawSession watcher(staff_->AdminUri());
    const std::string waiting = "SELECT count(*) FROM pg_stat_activity WHERE usename = 'amy'"
                                " AND wait_event_type = 'Lock'";
    for (int i = 0; i < 1000 && watcher.value(waiting) != "1"; ++i)
        QThread::msleep(10);
    ASSERT_EQ(watcher.value(waiting), "1");
    ASSERT_TRUE(master.exec("COMMIT").ok);
    PGresult *r = PQgetResult(other);
    EXPECT_EQ(PQresultStatus(r), PGRES_FATAL_ERROR);
    const char *state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    EXPECT_STREQ(state ? state : "", "42501");
    PQclear(r);
    while ((r = PQgetResult(other)))
        PQclear(r);
    PQfinish(other);
    EXPECT_EQ(amy.value("SELECT \"Access\" FROM staff WHERE \"User Name\" = 'master'"), "0");
}

TEST_F(ServerSecuredTest, NamesReachRolesOnlyWhenTheyCanNameOne)
{
    RawSession master(as("master"));
    const struct {
        const char *name;
        const char *state;
    } refused[] = {
        {"", "23502"},
        {"pg_monitor2", "22023"},
        {"tab\tname", "22023"},
        {"postgres", "23505"},
        {"staff_level_0", "23505"},
        {"a123456789b123456789c123456789d123456789e123456789f123456789g1234", "22001"},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name);
        const std::string sql = "SELECT \"staff$add\"($$" + std::string(c.name) + "$$, '', 5, NULL)";
        const Outcome outcome = master.exec(sql);
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.state, c.state) << outcome.message;
    }
    // A name that reads as SQL is a name, nothing more.
    const std::string odd = "x\"; DROP ROLE amy; --";
    ASSERT_TRUE(master.exec("SELECT \"staff$add\"($$" + odd + "$$, '', 5, NULL)").ok);
    EXPECT_EQ(master.value("SELECT count(*) FROM staff WHERE \"User Name\" IN ('amy', $$" + odd
                           + "$$)"),
              "2");
}

TEST_F(ServerSecuredTest, TablesOfTwoApplicationsKeepTheirRolesApart)
{
    // The same table name or the same roles are refused a second time.
    EXPECT_THROW(CreateSecuredUsersTable(staff_->AdminUri(), "staff", "", {}), EDBEngineError);
    EXPECT_THROW(CreateSecuredUsersTable(staff_->AdminUri(), "other", "staff_", {}), EDBEngineError);
    EXPECT_THROW(CreateSecuredUsersTable(staff_->AdminUri(), "bad-name", "", {}), EDatabaseError);
    EXPECT_THROW(CreateSecuredUsersTable(staff_->AdminUri(), "shop", "p\"x", {}), EDatabaseError);

    CreateSecuredUsersTable(staff_->AdminUri(), "shop", "", {{"boss", "", "Boss-pw-1", 0, 0}});
    // The shop's administrator is nobody on staff, and cannot touch it.
    RawSession boss(staff_->UriAs("boss", "Boss-pw-1"));
    EXPECT_FALSE(boss.exec("SELECT \"staff$add\"('eve', 'Eve', 0, NULL)").ok);
    EXPECT_FALSE(boss.exec("SELECT \"staff$set_login\"('zed', false)").ok);
    // Nor can staff's administrator touch the shop's people.
    RawSession master(as("master"));
    EXPECT_FALSE(master.exec("SELECT \"shop$set_login\"('boss', false)").ok);

    EXPECT_EQ(DropSecuredTable(staff_->AdminUri(), "shop"), std::vector<std::string>{"boss"});
    EXPECT_EQ(master.value("SELECT count(*) FROM pg_roles WHERE rolname LIKE 'shop\\_%'"
                           " OR rolname = 'boss'"),
              "0");
    EXPECT_TRUE(CanConnect(as("master")));
}

TEST_F(ServerSecuredTest, DropRemovesEveryRoleItMade)
{
    RawSession admin(staff_->AdminUri());
    admin.exec("DROP TABLE payroll");
    EXPECT_EQ(DropSecuredTable(staff_->AdminUri(), "staff"),
              (std::vector<std::string>{"amy", "master", "zed"}));
    EXPECT_EQ(admin.value("SELECT count(*) FROM pg_roles WHERE rolname LIKE 'staff\\_%'"
                          " OR rolname IN ('amy', 'master', 'zed')"),
              "0");
    EXPECT_EQ(admin.value("SELECT count(*) FROM pg_class WHERE relname LIKE 'staff%'"), "0");
    staff_.reset();
}

TEST_F(ServerSecuredTest, TheTableWritesThroughTheServerAndLosesNoUpdate)
{
    connect(as("master"));
    auto table = openUsers("staff");
    const TUsersTable users(*table);
    EXPECT_EQ(users.Storage(), kServerVerifiers);
    EXPECT_TRUE(IsSecuredTable(*table));

    // A person added through the table logs in with the password given,
    // which left this process only as a verifier.
    users.AddUser({"dora", "Day, Dora", "Dora-pw-1", 4});
    EXPECT_TRUE(CanConnect(staff_->UriAs("dora", "Dora-pw-1")));
    ASSERT_TRUE(users.FindUser("dora"));
    EXPECT_EQ(users.CurrentUser().Access, 4);
    EXPECT_TRUE(table->FieldByName(UsersField::Password).IsNull());
    users.ChangePassword("Dora-pw-2");
    EXPECT_TRUE(CanConnect(staff_->UriAs("dora", "Dora-pw-2")));
    users.ChangeAccess(2);
    RawSession master(as("master"));
    EXPECT_EQ(master.value("SELECT pg_has_role('dora', 'staff_level_2', 'MEMBER')"), "t");
    EXPECT_EQ(master.value("SELECT \"Access\" FROM staff WHERE \"User Name\" = 'dora'"), "2");

    // Another administrator changes the row while this one edits it: his
    // change stands, and this one is told.
    ASSERT_TRUE(users.FindUser("amy"));
    table->Edit();
    table->FieldByName(UsersField::RealName).SetAsString("Amy Pond");
    master.exec("SELECT \"staff$change\"(\"UserId\", \"User Name\", \"Real Name\", \"Access\"::int,"
                " \"User Name\", 'Williams, Amy', \"Access\"::int, NULL) FROM staff"
                " WHERE \"User Name\" = 'amy'");
    try {
        table->Post();
        ADD_FAILURE() << "an overtaken edit was written";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.ErrorCode(), TDBErrorCode::RecordChanged) << e.Message();
    }
    table->Cancel();
    EXPECT_EQ(master.value("SELECT \"Real Name\" FROM staff WHERE \"User Name\" = 'amy'"),
              "Williams, Amy");

    // Deleting goes through the server too: the role goes with the row.
    ASSERT_TRUE(users.FindUser("dora"));
    table->Delete();
    EXPECT_EQ(master.value("SELECT count(*) FROM pg_roles WHERE rolname = 'dora'"), "0");
    // Settings are not the table's to change.
    EXPECT_THROW(table->SetSetting("lockout", "3/15"), EDatabaseError);
}

// What the server refuses through the table comes with a code that says
// why, and with the server's own words.
TEST_F(ServerSecuredTest, TheServersRefusalsThroughTheTableCarryTheirCodes)
{
    struct Case {
        const char *who;
        const char *whom;
        int level;
        TDBErrorCode code;
        const char *serverSaid;
    };
    const Case cases[] = {
        {"zed", "zed", 0, TDBErrorCode::AccessDenied, "only a person at level 0"},
        {"amy", "zed", 9, TDBErrorCode::AccessDenied, "only a person at level 0"},
        {"master", "master", 1, TDBErrorCode::LastAdministrator, "who can log in must stay"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.who) + " sets the level of " + c.whom);
        database_.reset(); // one "dbTest" at a time
        connect(as(c.who));
        auto table = openUsers("staff");
        const TUsersTable users(*table);
        ASSERT_TRUE(users.FindUser(c.whom));
        try {
            users.ChangeAccess(c.level);
            ADD_FAILURE() << "the server let it through";
        } catch (const EDBEngineError &e) {
            EXPECT_EQ(e.ErrorCode(), c.code) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.serverSaid), std::string::npos) << e.what();
        }
        table->Cancel();
    }
    RawSession master(as("master"));
    EXPECT_EQ(master.value("SELECT string_agg(\"User Name\" || ' ' || \"Access\", ', '"
                           " ORDER BY \"User Name\") FROM staff"),
              "amy 3, master 0, zed 5");
}

// The server writes its trail in the client's words: read back through the
// table, its events are the AuditEvent names and its details those of the
// client's own trail.
TEST_F(ServerSecuredTest, TheServersTrailReadsInTheClientsWords)
{
    connect(as("master"));
    auto table = openUsers("staff");
    const TUsersTable users(*table);
    users.AddUser({"dora", "Day, Dora", "Dora-pw-1", 4});
    ASSERT_TRUE(users.FindUser("dora"));
    table->Edit();
    table->FieldByName(UsersField::UserName).SetAsString("dot");
    table->FieldByName(UsersField::RealName).SetAsString("Day, Dot");
    table->FieldByName(UsersField::Access).SetAsInteger(6);
    table->Post();
    ASSERT_TRUE(users.FindUser("dot"));
    users.ChangePassword("Dot-pw-2");
    EXPECT_TRUE(CanConnect(staff_->UriAs("dot", "Dot-pw-2")));
    SetPersonLogin(*table, "dot", false);
    SetPersonLogin(*table, "dot", true);
    ASSERT_TRUE(users.FindUser("dot"));
    table->Delete();

    std::vector<std::vector<std::string>> seen;
    for (const TAuditRecord &r : TAuditTrail(*table).Since(0))
        if (r.OsUser == "master")
            seen.push_back({r.Event, r.UserName, r.Detail});
    const std::vector<std::vector<std::string>> expected = {
        {AuditEvent::Login, "master", ""},
        {AuditEvent::UserCreated, "dora", "access 4"},
        {AuditEvent::NamesChanged, "dot", "user name, was 'dora'"},
        {AuditEvent::NamesChanged, "dot", "real name"},
        {AuditEvent::AccessChanged, "dot", "from 4 to 6"},
        {AuditEvent::PasswordSet, "dot", ""},
        {AuditEvent::LoginDisabled, "dot", ""},
        {AuditEvent::LoginEnabled, "dot", ""},
        {AuditEvent::UserDeleted, "dot", ""},
    };
    EXPECT_EQ(seen, expected);
}

// A password travels to the server only as a request of its own: one put
// into a row is refused, and the person's password stays as it was.
TEST_F(ServerSecuredTest, APasswordInARowIsRefused)
{
    connect(as("master"));
    auto table = openUsers("staff");
    const TUsersTable users(*table);
    ASSERT_TRUE(users.FindUser("amy"));
    table->Edit();
    EXPECT_THROW(users.WritePassword("Amy-new-5"), EDatabaseError);
    table->FieldByName(UsersField::Password).SetAsString("Amy-new-5");
    try {
        table->Post();
        ADD_FAILURE() << "a password was written through the row";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.ErrorCode(), TDBErrorCode::NotSupported) << e.Message();
    }
    table->Cancel();
    EXPECT_TRUE(CanConnect(as("amy")));
    EXPECT_FALSE(CanConnect(staff_->UriAs("amy", "Amy-new-5")));
}

// A program that sets tables up opens one as it opens any users table.
TEST_F(ServerSecuredTest, AUsersTableOpenedOnItsOwnOpensAsThePersonInTheUri)
{
    {
        const TUsersTableFile table({as("master"), "staff"}, std::nullopt);
        EXPECT_TRUE(IsSecuredTable(table.Table()));
        ASSERT_TRUE(table.Users().FindUser("zed"));
        EXPECT_EQ(table.Users().CurrentUser().Access, 5);
        table.Users().AddUser({"eve", "Eve", "Eve-pw-1", 4});
        EXPECT_EQ(table.Table().RecordCount(), 4);
    }
    EXPECT_TRUE(CanConnect(staff_->UriAs("eve", "Eve-pw-1")));
    // A superuser opens it too (the tool's init and copy run as one); the
    // trail records his login as anyone's.
    const TUsersTableFile table({staff_->AdminUri(), "staff"}, std::nullopt);
    EXPECT_TRUE(table.Users().FindUser("eve"));
    EXPECT_EQ(RawSession(staff_->AdminUri())
                  .value("SELECT count(*) FROM \"staff$audit\" WHERE event = 'login'"
                         " AND login = 'postgres'"),
              "1");
}

// A login opens the table as the person and reads his row in one statement
// with the line of his session; a table made before that statement was
// there logs in as before. Either way the row is the server's of the
// moment: a search after the login's own reads the server again.
TEST_F(ServerSecuredTest, ALoginReadsThePersonsRowAndRecordsItsSessionOnce)
{
    connect(staff_->Uri());
    TTable table;
    table.SetDatabaseName("dbTest");
    table.SetTableName("staff");
    table.SetIndexFieldNames(UsersIndex::ByUserName);
    const TAuthenticator logins(table);
    RawSession admin(staff_->AdminUri());
    const auto lines = [&] {
        return std::stoi(admin.value("SELECT count(*) FROM \"staff$audit\""
                                     " WHERE event = 'login' AND user_name = 'amy'"));
    };
    const struct {
        const char *what;
        const char *change; // made to the table before the logins
    } cases[] = {
        {"as made now", nullptr},
        {"made before the login statement", "DROP FUNCTION \"staff$login\"()"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.change) {
            ASSERT_EQ(admin.exec(c.change).state, "");
        }
        // The first opening in the process, then one that knows the table.
        for (int round = 0; round < 2; ++round) {
            const int before = lines();
            const TLoginAttempt amy = logins.Attempt("amy", "Amy-pw-3");
            ASSERT_EQ(amy.Outcome, TLoginOutcome::LoggedIn);
            EXPECT_EQ(amy.User.UserName, "amy");
            EXPECT_EQ(amy.User.RealName, "Pond, Amy");
            EXPECT_EQ(amy.User.Access, 3);
            EXPECT_EQ(lines(), before + 1);
            // Someone else's row, right after the login's own.
            const TUsersTable users(table);
            ASSERT_TRUE(users.FindUser("zed"));
            EXPECT_EQ(users.CurrentUser().Access, 5);
            EXPECT_EQ(logins.Attempt("amy", "Amy-pw-4").Outcome,
                      TLoginOutcome::InvalidPassword);
            EXPECT_EQ(lines(), before + 1);
        }
        // A change made elsewhere after the opening is seen by the next
        // search for the person himself.
        table.Close();
        table.OpenAs("amy", "Amy-pw-3");
        const TUsersTable users(table);
        ASSERT_TRUE(users.FindUser("amy"));
        ASSERT_EQ(admin.exec("UPDATE \"staff$people\" SET real_name = 'Williams, Amy' WHERE"
                             " role = (SELECT oid FROM pg_roles WHERE rolname = 'amy')")
                      .state,
                  "");
        ASSERT_TRUE(users.FindUser("amy"));
        EXPECT_EQ(users.CurrentUser().RealName, "Williams, Amy");
        ASSERT_EQ(admin.exec("UPDATE \"staff$people\" SET real_name = 'Pond, Amy' WHERE"
                             " role = (SELECT oid FROM pg_roles WHERE rolname = 'amy')")
                      .state,
                  "");
        table.Close();
    }
}

// The login statement finds the person by his role's name: a name that
// reads otherwise unquoted (capitals beside the same name in small letters,
// digits alone, a quote, a space) is still his own, with his own row, level
// and login line, and never another person's.
TEST_F(ServerSecuredTest, ALoginFindsThePersonByHisExactName)
{
    const struct {
        const char *name, *realName, *password;
        int level;
    } people[] = {
        {"Amy", "Capital, Amy", "Amy-caps-1", 4},
        {"4711", "Number, Four", "Four-pw-1", 6},
        {"O'Hara Jo", "O'Hara, Jo", "Jo-pw-1", 2},
        {"amy", "Pond, Amy", "Amy-pw-3", 3}, // made with the table
    };
    RawSession master(as("master"));
    for (const auto &p : people)
        if (std::string(p.name) != "amy") {
            ASSERT_TRUE(master
                            .exec("SELECT \"staff$add\"(" + Literal(p.name) + ", "
                                  + Literal(p.realName) + ", " + std::to_string(p.level) + ", "
                                  + verifierOf(p.name, p.password) + ")")
                            .ok)
                << p.name;
        }
    connect(staff_->Uri());
    TTable table;
    table.SetDatabaseName("dbTest");
    table.SetTableName("staff");
    table.SetIndexFieldNames(UsersIndex::ByUserName);
    const TAuthenticator logins(table);
    RawSession admin(staff_->AdminUri());
    for (const auto &p : people) {
        SCOPED_TRACE(p.name);
        const auto lines = [&] {
            return std::stoi(admin.value("SELECT count(*) FROM \"staff$audit\" WHERE event ="
                                         " 'login' AND user_name = " + Literal(p.name)));
        };
        const int before = lines();
        const TLoginAttempt attempt = logins.Attempt(p.name, p.password);
        ASSERT_EQ(attempt.Outcome, TLoginOutcome::LoggedIn);
        EXPECT_EQ(attempt.User.UserName, p.name);
        EXPECT_EQ(attempt.User.RealName, p.realName);
        EXPECT_EQ(attempt.User.Access, p.level);
        EXPECT_EQ(lines(), before + 1);
    }
    table.Close();
}

TEST_F(ServerSecuredTest, APersonAboveLevelZeroReadsThePeopleAndCannotChangeThem)
{
    connect(as("zed"));
    auto table = openUsers("staff");
    const TUsersTable users(*table);
    EXPECT_EQ(names(*table), (std::vector<std::string>{"amy", "master", "zed"}));
    try {
        users.AddUser({"eve", "", "Eve-pw-1", 0});
        ADD_FAILURE() << "zed added a person";
    } catch (const EDatabaseError &e) {
        EXPECT_NE(e.Message().find("only a person at level 0"), std::string::npos) << e.Message();
    }
    table->Cancel();
    ASSERT_TRUE(users.FindUser("zed"));
    EXPECT_THROW(users.ChangeAccess(0), EDatabaseError);
    table->Cancel();
    EXPECT_THROW(SetPersonLogin(*table, "amy", false), EDatabaseError);
    EXPECT_TRUE(CanConnect(as("amy")));
    EXPECT_EQ(RawSession(as("amy")).value("SELECT \"Access\" FROM staff WHERE \"User Name\" = 'zed'"),
              "5");
}

TEST_F(ServerSecuredTest, TheOwnPasswordChangeNeedsTheOldPasswordAndSendsOnlyAVerifier)
{
    EXPECT_THROW(ChangeOwnServerPassword(staff_->Uri(), "staff", "amy", "wrong", "Amy-new-1"),
                 EDBEngineError);
    EXPECT_TRUE(CanConnect(as("amy")));
    ChangeOwnServerPassword(staff_->Uri(), "staff", "amy", "Amy-pw-3", "Amy-new-1");
    EXPECT_FALSE(CanConnect(as("amy")));
    EXPECT_TRUE(CanConnect(staff_->UriAs("amy", "Amy-new-1")));
    // The server holds a SCRAM verifier, never the password.
    EXPECT_EQ(RawSession(staff_->AdminUri())
                  .value("SELECT left(rolpassword, 14) FROM pg_authid WHERE rolname = 'amy'"),
              "SCRAM-SHA-256$");
}

// A person at his own psql, leaving a transaction open after each of these,
// stops nobody: logins go on, the administrator changes others at once, and
// disabling him ends his session and what it held. A change to him that his
// own open ALTER ROLE holds up fails within the functions' lock timeout,
// saying why, and never shows the verifier it carried.
TEST_F(ServerSecuredTest, APersonHoldingATransactionOpenStopsNobody)
{
    const std::string verifier = ScramVerifier("zed", "Zed-new-7");
    const struct {
        const char *what;
        std::string held;
        bool holdsHisRole; // a change to his own role waits for him
    } cases[] = {
        {"his login line", "SELECT \"staff$record_login\"()", false},
        {"the people", "SELECT count(*) FROM staff", false},
        {"his own password", "SELECT \"staff$own_password\"('" + verifier + "')", true},
        {"his role, by hand", "ALTER ROLE CURRENT_USER PASSWORD 'Zed-by-hand-1'", true},
        {"a large object", "SELECT lo_create(0) > 0", false},
    };
    RawSession master(as("master"));
    RawSession super(staff_->AdminUri());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        PsqlSession zed(as("zed"), "zed_open", staff_->AdminUri());
        ASSERT_TRUE(zed.run("BEGIN"));
        ASSERT_TRUE(zed.run(c.held));
        // Others log in, and the administrator changes another at once.
        RawSession amy(as("amy"));
        EXPECT_TRUE(amy.exec("SELECT \"staff$record_login\"()").ok);
        const Outcome renamed = master.exec(
            "SELECT \"staff$change\"(\"UserId\", \"User Name\", \"Real Name\", \"Access\"::int,"
            " \"User Name\", 'Pond, Amy " + std::string(c.what) + "', \"Access\"::int, NULL)"
            " FROM staff WHERE \"User Name\" = 'amy'");
        ASSERT_TRUE(renamed.ok) << renamed.message;
        EXPECT_EQ(renamed.rows[0][0], "0");
        const Outcome passwd =
            master.exec("SELECT \"staff$set_password\"('zed', " + verifierOf("zed", "Zed-pw-5") + ")");
        if (c.holdsHisRole) {
            EXPECT_FALSE(passwd.ok);
            EXPECT_EQ(passwd.state, "55P03") << passwd.message;
            EXPECT_NE(passwd.message.find("held by an unfinished transaction"), std::string::npos)
                << passwd.message;
            EXPECT_EQ(passwd.message.find("SCRAM-SHA-256$"), std::string::npos) << passwd.message;
        } else {
            EXPECT_TRUE(passwd.ok) << passwd.message;
        }
        // Disabling him ends his session, and with it what it held.
        const Outcome disabled = master.exec("SELECT \"staff$set_login\"('zed', false)");
        ASSERT_TRUE(disabled.ok) << disabled.message;
        EXPECT_EQ(super.value("SELECT count(*) FROM pg_stat_activity WHERE usename = 'zed'"), "0");
        zed.finish();
        EXPECT_FALSE(CanConnect(as("zed")));
        ASSERT_TRUE(master.exec("SELECT \"staff$set_login\"('zed', true)").ok);
        EXPECT_TRUE(CanConnect(as("zed"))) << "his open change was undone with his session";
    }
    // The administrator may end a person's sessions himself, through the
    // table; nobody else may.
    PsqlSession zed(as("zed"), "zed_again", staff_->AdminUri());
    ASSERT_TRUE(zed.run("BEGIN"));
    RawSession amy(as("amy"));
    EXPECT_FALSE(amy.exec("SELECT \"staff$end_sessions\"('zed')").ok);
    connect(as("master"));
    auto table = openUsers("staff");
    EXPECT_EQ(EndPersonSessions(*table, "zed"), 1);
    zed.finish();
    EXPECT_EQ(super.value("SELECT count(*) FROM pg_stat_activity WHERE usename = 'zed'"), "0");
}

// The flood: a person calls the login function ten thousand times and
// changes his password again and again. The trail holds one login line
// per session he really opened, and every administrator's entry.
TEST_F(ServerSecuredTest, TheTrailHoldsEveryAdministratorEntryWhateverAPersonWrites)
{
    RawSession super(staff_->AdminUri());
    RawSession master(as("master"));
    ASSERT_TRUE(master.exec("SELECT \"staff$set_login\"('amy', false)").ok);
    ASSERT_TRUE(master.exec("SELECT \"staff$set_login\"('amy', true)").ok);
    const std::string administrators =
        "SELECT count(*) FROM \"staff$audit\" WHERE event NOT IN ('login', 'own-password-changed')";
    const std::string before = super.value(administrators);
    ASSERT_EQ(before, "5"); // three made, amy disabled and enabled
    for (int session = 0; session < 3; ++session) {
        RawSession zed(as("zed"));
        const Outcome flood =
            zed.exec("SELECT count(\"staff$record_login\"()) FROM generate_series(1, 10000)");
        ASSERT_TRUE(flood.ok) << flood.message;
    }
    EXPECT_EQ(super.value("SELECT count(*) FROM \"staff$audit\" WHERE login = 'zed'"
                          " AND event = 'login'"),
              "3");
    EXPECT_EQ(super.value(administrators), before);
    // Nobody but the server writes it, the administrator included.
    for (const char *sql : {"DELETE FROM \"staff$audit\"", "TRUNCATE \"staff$audit\"",
                            "INSERT INTO \"staff$audit\" (event, user_name) VALUES ('login', 'amy')"})
        EXPECT_FALSE(master.exec(sql).ok) << sql;

    // Entries go by age only: older than the setting, at the next change.
    EXPECT_EQ(master.exec("SELECT * FROM \"staff$configure\"(30, NULL)").rows,
              (std::vector<std::vector<std::string>>{{"30", "5"}}));
    ASSERT_TRUE(super.exec("UPDATE \"staff$audit\" SET at = at - interval '31 days'"
                           " WHERE event = 'user-created'").ok);
    ASSERT_TRUE(master.exec("SELECT \"staff$set_login\"('zed', true)").ok);
    EXPECT_EQ(super.value("SELECT count(*) FROM \"staff$audit\" WHERE event = 'user-created'"), "0");
    EXPECT_EQ(super.value("SELECT count(*) FROM \"staff$audit\" WHERE event = 'login-disabled'"), "1");
    EXPECT_EQ(super.value("SELECT detail FROM \"staff$audit\" WHERE event = 'settings-changed'"),
              "trail-keep 30 days, connection-limit 5");
}

// What a person owns or holds cannot keep him: his sessions, large
// objects and default privileges go with him; what he made in another
// database is named, with where; and each person has a connection limit.
TEST_F(ServerSecuredTest, APersonIsDeletedWhateverHeMadeAndHoldsNoMoreSessionsThanHisLimit)
{
    RawSession super(staff_->AdminUri());
    RawSession master(as("master"));
    EXPECT_EQ(super.value("SELECT rolconnlimit FROM pg_roles WHERE rolname = 'zed'"), "5");
    EXPECT_EQ(master.exec("SELECT * FROM \"staff$configure\"(NULL, 2)").rows,
              (std::vector<std::vector<std::string>>{{"365", "2"}}));
    EXPECT_EQ(super.value("SELECT string_agg(rolconnlimit::text, ',') FROM pg_roles"
                          " WHERE rolname IN ('amy', 'master', 'zed')"),
              "2,2,2");
    {
        RawSession one(as("zed"));
        RawSession two(as("zed"));
        EXPECT_FALSE(CanConnect(as("zed")));
        // The others still come in.
        EXPECT_TRUE(CanConnect(as("amy")));
    }
    {
        RawSession zed(as("zed"));
        ASSERT_TRUE(zed.exec("SELECT lo_create(0)").ok);
        ASSERT_TRUE(zed.exec("ALTER DEFAULT PRIVILEGES FOR ROLE zed GRANT SELECT ON TABLES"
                             " TO PUBLIC").ok);
    }
    PsqlSession open(as("zed"), "zed_open", staff_->AdminUri());
    ASSERT_TRUE(open.run("BEGIN"));
    ASSERT_TRUE(open.run("SELECT lo_create(0) > 0"));
    const Outcome removed = master.exec("SELECT \"staff$remove\"(\"UserId\") FROM staff"
                                        " WHERE \"User Name\" = 'zed'");
    ASSERT_TRUE(removed.ok) << removed.message;
    EXPECT_EQ(removed.rows[0][0], "0");
    open.finish();
    EXPECT_EQ(super.value("SELECT count(*) FROM pg_roles WHERE rolname = 'zed'"), "0");

    // A large object in another database: he stays, and is told what and where.
    {
        std::string elsewhere = as("amy");
        elsewhere.replace(elsewhere.find(":///") + 4,
                          elsewhere.find('?') - elsewhere.find(":///") - 4, "postgres");
        RawSession amy(elsewhere);
        ASSERT_TRUE(amy.exec("SELECT lo_create(0)").ok);
    }
    const Outcome kept = master.exec("SELECT \"staff$remove\"(\"UserId\") FROM staff"
                                     " WHERE \"User Name\" = 'amy'");
    EXPECT_FALSE(kept.ok);
    EXPECT_EQ(kept.state, "2BP01");
    for (const char *said : {"pg_largeobject ", " in database postgres (his own)"})
        EXPECT_NE(kept.message.find(said), std::string::npos) << kept.message;
    EXPECT_TRUE(CanConnect(as("amy")));
    RawSession postgres(SharedPgServer().Uri("postgres"));
    ASSERT_TRUE(postgres.exec("DROP OWNED BY amy").ok);
    // Made in the table's own database, it is no hindrance to dropping the table.
    ASSERT_TRUE(RawSession(as("amy")).exec("SELECT lo_create(0)").ok);
    RawSession(staff_->AdminUri()).exec("DROP TABLE payroll");
    EXPECT_EQ(DropSecuredTable(staff_->AdminUri(), "staff"),
              (std::vector<std::string>{"amy", "master"}));
    EXPECT_EQ(super.value("SELECT count(*) FROM pg_roles WHERE rolname IN ('amy', 'master')"), "0");
    staff_.reset();
}

// A role given any power beyond this table's levels is no person of it:
// setting its password would hand that power to whoever knows it.
TEST_F(ServerSecuredTest, OnlyRolesWithNothingButTheirLevelAreChanged)
{
    RawSession super(staff_->AdminUri());
    RawSession master(as("master"));
    const struct {
        const char *power;
        const char *grant;
        const char *shown;
    } powers[] = {
        {"a predefined role", "GRANT pg_execute_server_program TO zed", "member of pg_execute_server_program"},
        {"another role", "CREATE ROLE clerks; GRANT clerks TO zed", "member of clerks"},
        {"CREATEDB", "ALTER ROLE zed CREATEDB", "CREATEDB"},
        {"BYPASSRLS", "ALTER ROLE zed BYPASSRLS", "BYPASSRLS"},
        {"CREATEROLE", "ALTER ROLE zed CREATEROLE", "CREATEROLE"},
    };
    const std::string calls[] = {
        "SELECT \"staff$set_password\"('zed', " + verifierOf("zed", "Zed-new-1") + ")",
        "SELECT \"staff$set_login\"('zed', false)",
        "SELECT \"staff$end_sessions\"('zed')",
        changeSql("zed", "4", "NULL"),
        "SELECT \"staff$remove\"(\"UserId\") FROM staff WHERE \"User Name\" = 'zed'",
    };
    for (const auto &p : powers) {
        SCOPED_TRACE(p.power);
        ASSERT_TRUE(super.exec(p.grant).ok);
        for (const std::string &call : calls) {
            const Outcome refused = master.exec(call);
            EXPECT_FALSE(refused.ok) << call;
            EXPECT_EQ(refused.state, "42501") << call;
            EXPECT_NE(refused.message.find(p.shown), std::string::npos) << refused.message;
        }
        ASSERT_TRUE(super.exec("ALTER ROLE zed NOCREATEDB NOBYPASSRLS NOCREATEROLE;"
                               " REVOKE pg_execute_server_program FROM zed; DROP ROLE IF EXISTS clerks").ok);
    }
    EXPECT_TRUE(CanConnect(as("zed")));
    EXPECT_EQ(master.value("SELECT \"Access\" FROM staff WHERE \"User Name\" = 'zed'"), "5");
}

// Two administrators, each at his psql, demote themselves at once under
// each isolation level that the database may default to: one of them
// stays at level 0.
TEST_F(ServerSecuredTest, TheLastLevelZeroPersonStaysUnderEveryIsolationLevel)
{
    RawSession super(staff_->AdminUri());
    RawSession master(as("master"));
    const std::string database = super.value("SELECT current_database()");
    for (const char *isolation : {"read committed", "repeatable read", "serializable"}) {
        SCOPED_TRACE(isolation);
        ASSERT_TRUE(super.exec("ALTER DATABASE " + database
                               + " SET default_transaction_isolation = '" + isolation + "'").ok);
        ASSERT_EQ(master.value(changeSql("amy", "0", "NULL")), "0");
        PsqlSession first(as("master"), "first", staff_->AdminUri());
        PsqlSession second(as("amy"), "second", staff_->AdminUri());
        // Both transactions see the table before either changes it.
        ASSERT_TRUE(first.run("BEGIN"));
        ASSERT_TRUE(second.run("BEGIN"));
        ASSERT_TRUE(first.run("SELECT count(*) FROM staff"));
        ASSERT_TRUE(second.run("SELECT count(*) FROM staff"));
        ASSERT_TRUE(first.run(changeSql("master", "5", "NULL")));
        ASSERT_TRUE(first.run("COMMIT"));
        ASSERT_TRUE(second.run(changeSql("amy", "5", "NULL")));
        ASSERT_TRUE(second.run("COMMIT"));
        const std::string said = second.finish();
        first.finish();
        EXPECT_NE(said.find("ERROR"), std::string::npos) << said;
        EXPECT_EQ(super.value("SELECT count(*) FROM staff WHERE \"Access\" = 0"), "1");
        // Back as it was for the next level.
        RawSession amy(as("amy"));
        ASSERT_EQ(amy.value(changeSql("master", "0", "NULL")), "0");
        ASSERT_EQ(amy.value(changeSql("amy", "3", "NULL")), "0");
    }
    ASSERT_TRUE(super.exec("ALTER DATABASE " + database + " RESET default_transaction_isolation").ok);
}

// What the functions take as a password is the server's verifier and
// nothing else: a string only shaped like one would be stored as a
// password in clear, and none at all would leave the person without one.
TEST_F(ServerSecuredTest, OnlyAWholeVerifierIsTakenAsAPassword)
{
    const std::string good = ScramVerifier("zed", "Zed-new-2");
    const std::string salt = good.substr(good.find(':') + 1, good.find('$', 20) - good.find(':') - 1);
    const std::string keys = good.substr(good.find('$', 20) + 1);
    const struct {
        const char *what;
        std::string verifier;
    } refused[] = {
        {"none", "NULL"},
        {"no iterations", "'SCRAM-SHA-256$0:" + salt + "$" + keys + "'"},
        {"too many iterations", "'SCRAM-SHA-256$999999999:" + salt + "$" + keys + "'"},
        {"a short salt", "'SCRAM-SHA-256$4096:c2FsdA==$" + keys + "'"},
        {"a short key", "'SCRAM-SHA-256$4096:" + salt + "$" + keys.substr(0, 40) + "AA==:"
                            + keys.substr(keys.find(':') + 1) + "'"},
        {"not base64", "'SCRAM-SHA-256$4096:" + salt + "$" + keys.substr(0, 43) + "!:"
                           + keys.substr(keys.find(':') + 1) + "'"},
    };
    RawSession zed(as("zed"));
    RawSession master(as("master"));
    for (const auto &c : refused) {
        SCOPED_TRACE(c.what);
        for (const std::string &sql : {"SELECT \"staff$own_password\"(" + c.verifier + ")",
                                       "SELECT \"staff$set_password\"('zed', " + c.verifier + ")"}) {
            const Outcome outcome = (sql.find("own_") != std::string::npos ? zed : master).exec(sql);
            EXPECT_FALSE(outcome.ok) << sql;
            EXPECT_EQ(outcome.state, "22023") << outcome.message;
        }
    }
    EXPECT_TRUE(CanConnect(as("zed")));
    EXPECT_TRUE(zed.exec("SELECT \"staff$own_password\"('" + good + "')").ok);
    EXPECT_TRUE(CanConnect(staff_->UriAs("zed", "Zed-new-2")));
}

// A person carried over with a password that others may know is at the
// weakest level until he has set his own; nothing else of his clears it.
TEST_F(ServerSecuredTest, APersonWhoMustChangeHisPasswordHasNoLevelUntilHeHas)
{
    RawSession super(staff_->AdminUri());
    RawSession(staff_->AdminUri()).exec("DROP TABLE payroll");
    staff_.reset();
    TServerPerson carried{"carl", "Carl", "Carl-old-1", 7, 3};
    carried.MustChangePassword = true;
    staff_ = std::make_unique<SecuredUsers>(
        std::vector<TServerPerson>{kStaff[0], carried});
    RawSession(staff_->AdminUri()).exec("CREATE TABLE payroll (who text, pay integer);"
                                        " GRANT SELECT ON payroll TO staff_level_3");
    RawSession carl(staff_->UriAs("carl", "Carl-old-1"));
    EXPECT_EQ(carl.value("SELECT \"Access\" FROM staff WHERE \"User Name\" = 'carl'"), "10");
    EXPECT_FALSE(carl.exec("SELECT * FROM payroll").ok);
    EXPECT_FALSE(carl.exec("UPDATE \"staff$people\" SET pending_level = NULL").ok);
    ChangeOwnServerPassword(staff_->Uri(), "staff", "carl", "Carl-old-1", "Carl-new-1");
    RawSession changed(staff_->UriAs("carl", "Carl-new-1"));
    EXPECT_EQ(changed.value("SELECT \"Access\" FROM staff WHERE \"User Name\" = 'carl'"), "3");
    EXPECT_TRUE(changed.exec("SELECT * FROM payroll").ok);
}

} // namespace
} // namespace gatehold::testing
