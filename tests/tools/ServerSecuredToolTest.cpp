// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// The tool on server-secured users tables: real tool processes against the
// test program's own server, which lets each person in only with his own
// password (SCRAM-SHA-256). What the tool did is looked at through the
// server itself: who can log in, and what the server's own tables say.

#include "ToolFixture.h"

#include <SecuredServer.h>
#include <SharedPgServer.h>

#include <SecuredUsersTable.h>
#include <ServerSecured.h>
#include <ServerUri.h>
#include <TableFile.h>

#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace gatehold {
namespace {

using namespace test;
using testing::CanConnect;
using testing::Outcome;
using testing::RawSession;
using testing::SecuredUsers;
using testing::SharedPgServer;

using Rows = std::vector<std::vector<std::string>>;

const std::vector<TServerPerson> kStaff = {
    {"master", "Master", "Master-pw1", 0, 0},
    {"amy", "Pond, Amy", "Amy-pw-3", 0, 3},
    {"zed", "Zed", "Zed-pw-5", 0, 5},
};

QString q(const std::string &text)
{
    return QString::fromStdString(text);
}

// How the tool names a server table in what it prints.
std::string shownAt(const std::string &uri, const std::string &table)
{
    return TableDisplayName({uri, table});
}

// The event and user name of each entry that `audit` printed, but the
// logins, which every open of the table records.
Rows changesIn(const QByteArray &audit, const std::string &login)
{
    Rows changes;
    for (const QByteArray &line : audit.split('\n')) {
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.split('\t');
        EXPECT_EQ(fields.size(), 6) << line.toStdString();
        if (fields.size() != 6)
            continue;
        EXPECT_EQ(fields[1].toStdString(), login) << line.toStdString();
        if (fields[3] != "login")
            changes.push_back({fields[3].toStdString(), fields[4].toStdString()});
    }
    return changes;
}

// A database with the server-secured table "staff" of kStaff in it.
class GateholdToolSecured : public GateholdToolUsers {
protected:
    void SetUp() override
    {
        GateholdToolUsers::SetUp();
        staff = std::make_unique<SecuredUsers>(kStaff);
    }

    // The URI that logs in as one of kStaff with his password.
    QString as(const std::string &user) const
    {
        for (const TServerPerson &p : kStaff)
            if (p.UserName == user)
                return q(staff->UriAs(user, p.Password));
        return q(staff->UriAs(user, ""));
    }
    // The words of a command on "staff" as `user`, its other words after.
    QStringList on(QStringList command, const std::string &user, const QStringList &rest = {}) const
    {
        return command << as(user) << "--table" << "staff" << rest;
    }
    std::string shown(const std::string &user) const
    {
        return shownAt(as(user).toStdString(), "staff");
    }
    // A value the server reads, as its superuser.
    std::string value(const std::string &sql) const
    {
        return RawSession(staff->AdminUri()).value(sql);
    }

    std::unique_ptr<SecuredUsers> staff;
};

// A database of its own, with nothing in it.
class GateholdToolNewSecured : public GateholdToolUsers {
protected:
    void SetUp() override
    {
        GateholdToolUsers::SetUp();
        adminUri = SharedPgServer().CreateDatabase();
        const std::size_t from = adminUri.find(":///") + 4;
        database = adminUri.substr(from, adminUri.find('?') - from);
        uri = SharedPgServer().UriWithoutUser(database);
    }
    void TearDown() override
    {
        for (const std::string &table : made) {
            try {
                DropSecuredTable(adminUri, table);
            } catch (const std::exception &) {
                // Dropped by the test itself.
            }
        }
    }

    std::string value(const std::string &sql) const { return RawSession(adminUri).value(sql); }
    std::string as(const std::string &user, const std::string &password) const
    {
        return ServerUriWithLogin(uri, user, password);
    }

    std::string adminUri; // the superuser's
    std::string database;
    std::string uri; // naming no user
    std::vector<std::string> made; // the tables to drop at the end
};

// Made by a role that owns the database and may create roles, not a
// superuser: its own server password is asked first, then the
// administrator's; he logs in, and the roles are each level's.
TEST_F(GateholdToolNewSecured, InitMakesATableWhoseAdministratorLogsIn)
{
    RawSession super(adminUri);
    ASSERT_TRUE(super.exec("CREATE ROLE keeper LOGIN CREATEROLE PASSWORD 'Keeper-pw-1'").ok);
    ASSERT_TRUE(super.exec("ALTER DATABASE " + database + " OWNER TO keeper").ok);
    const QString keeper = q(uri + "&user=keeper");
    made = {"staff"};

    const ToolRun run = runTool({"server", "init", keeper, "--table", "staff", "--admin", "boss",
                                 "--real-name", "The Boss"},
                                "Keeper-pw-1\nBoss-pw-1-and-more\n");
    ASSERT_EQ(run.exitCode, 0) << text(run.err);
    EXPECT_TRUE(run.out.isEmpty() && run.err.isEmpty()) << text(run.out + run.err);

    EXPECT_TRUE(CanConnect(as("boss", "Boss-pw-1-and-more")));
    EXPECT_FALSE(CanConnect(as("boss", "Boss-pw-2")));
    RawSession boss(as("boss", "Boss-pw-1-and-more"));
    EXPECT_EQ(boss.exec("SELECT \"UserId\", \"Access\", \"User Name\", \"Real Name\" FROM staff")
                  .rows,
              (Rows{{"1", "0", "boss", "The Boss"}}));
    EXPECT_EQ(value("SELECT count(*) FROM pg_roles"
                    " WHERE rolname ~ '^staff_(level_([0-9]|10)|owner)$'"),
              "12");
    EXPECT_EQ(value("SELECT pg_has_role('staff_level_3', 'staff_level_4', 'MEMBER')"), "t");
    EXPECT_EQ(value("SELECT pg_has_role('staff_level_4', 'staff_level_3', 'MEMBER')"), "f");
    EXPECT_EQ(value("SELECT rolcanlogin FROM pg_roles WHERE rolname = 'staff_owner'"), "f");
    // The installer keeps none of the owner's rights.
    EXPECT_EQ(value("SELECT count(*) FROM pg_auth_members WHERE roleid = 'staff_owner'::regrole"
                    " AND member = 'keeper'::regrole"),
              "0");
    EXPECT_FALSE(RawSession(uri + "&user=keeper&password=Keeper-pw-1")
                     .exec("DELETE FROM \"staff$audit\"")
                     .ok);
    // The administrator sets the table's limits; nobody else may.
    const ToolRun set = runTool({"server", "set", q(as("boss", "Boss-pw-1-and-more")), "--table", "staff",
                                 "--trail-keep", "90", "--connection-limit", "3"});
    ASSERT_EQ(set.exitCode, 0) << text(set.err);
    EXPECT_NE(text(set.out).find(": the trail keeps 90 days; each person may hold 3 sessions at"
                                 " once\n"),
              std::string::npos)
        << text(set.out);
    EXPECT_EQ(value("SELECT rolconnlimit FROM pg_roles WHERE rolname = 'boss'"), "3");
    expectUsageError(runTool({"server", "set", q(as("boss", "Boss-pw-1-and-more")), "--table", "staff",
                              "--trail-keep", "0"}),
                     "--trail-keep takes a whole number from 1 to 36500", "server set", "0 days");

    // Nothing is made twice, and nobody types a password for it: standard
    // input holds none.
    const std::string there = shownAt(adminUri, "staff");
    struct Case {
        QStringList args;
        int exitCode;
        std::string message;
    };
    const Case cases[] = {
        {{"server", "init", q(adminUri), "--table", "staff", "--admin", "eve"}, 1,
         "'" + there + "' already exists; it is left as it is"},
        // Another table, and the same roles.
        {{"server", "init", q(adminUri), "--table", "other", "--role-prefix", "staff_", "--admin",
          "eve", "--admin-password", "Eve-pw-1-and-more"},
         1, "the role 'staff_level_0' exists on the server"},
        {{"server", "init", q(adminUri), "--table", "bad-name", "--admin", "eve",
          "--admin-password", "Eve-pw-1-and-more"},
         1, "letters, digits and '_'"},
        {{"server", "init", q(adminUri), "--admin", "eve"}, 2, "missing --table NAME"},
        {{"server", "init", q(adminUri), "--table", "other"}, 2, "missing --admin NAME"},
        {{"server", "init", path("u.db"), "--table", "other", "--admin", "eve"}, 2,
         "is a table file, not a server's URI"},
        {{"server", "init", q(adminUri), "--table", "other", "--admin", "eve",
          "--admin-password", ""},
         2, "--admin-password: an empty password is refused without --allow-empty-password"},
    };
    for (const Case &c : cases) {
        const ToolRun refused = runTool(c.args);
        const std::string what = c.args.join(' ').toStdString();
        if (c.exitCode == 2)
            expectUsageError(refused, c.message, "server init", what);
        else
            expectFailure(refused, c.exitCode, c.message, what);
    }
    // An empty line is refused as create refuses it for master.
    expectFailure(runTool({"server", "init", q(adminUri), "--table", "other", "--admin", "eve"},
                          "\n"),
                  1,
                  "password for eve: an empty password is refused without --allow-empty-password",
                  "empty line");
    EXPECT_EQ(value("SELECT count(*) FROM pg_roles WHERE rolname IN ('eve', 'other_owner')"), "0");

    // Another prefix keeps two tables' roles apart.
    made.push_back("shop");
    ok({"server", "init", q(adminUri), "--table", "shop", "--role-prefix", "store_", "--admin",
        "clerk", "--admin-password", "Clerk-pw-1-and-more"});
    // The owner, eleven levels, and the role of those whose passwords are
    // the directory's.
    EXPECT_EQ(value("SELECT count(*) FROM pg_roles WHERE rolname LIKE 'store\\_%'"), "13");
    EXPECT_TRUE(CanConnect(as("clerk", "Clerk-pw-1-and-more")));
    RawSession clerk(as("clerk", "Clerk-pw-1-and-more"));
    EXPECT_FALSE(clerk.exec("SELECT \"staff$set_login\"('boss', false)").ok);

    // What a person made in the database, and a session he keeps open, do
    // not stop the installer from dropping the table.
    ASSERT_TRUE(boss.exec("SELECT lo_create(0)").ok);
    ASSERT_TRUE(boss.exec("BEGIN").ok);
    ASSERT_TRUE(boss.exec("SELECT lo_create(0)").ok);
    const ToolRun dropped = runTool({"server", "drop", keeper, "--table", "staff"}, "Keeper-pw-1\n");
    EXPECT_EQ(dropped.exitCode, 0) << text(dropped.err);
    EXPECT_EQ(value("SELECT count(*) FROM pg_roles WHERE rolname IN ('boss', 'staff_owner')"), "0");
}

TEST_F(GateholdToolNewSecured, DropRemovesTheTableAndItsPersonsRoles)
{
    CreateSecuredUsersTable(adminUri, "staff", "", kStaff);
    ok(tp({"create", q(adminUri), "--table", "shared", "--kdf", "min", "--test-only-weak-kdf", "--master-password", "m",
           "--shared-login"}));
    const std::string shown = shownAt(adminUri, "staff");
    const ToolStep steps[] = {
        {{"server", "drop", q(adminUri), "--table", "staff"}, "", 0,
         shown + ": dropped, and the roles of its 3 persons removed: amy, master, zed\n"},
        {{"server", "drop", q(adminUri), "--table", "staff"}, "", 1,
         "'" + shown + "' not found, or not a server-secured table"},
        {{"server", "drop", q(adminUri), "--table", "shared"}, "", 1,
         "'" + shownAt(adminUri, "shared") + "' not found, or not a server-secured table"},
    };
    runSteps(steps);
    EXPECT_EQ(value("SELECT count(*) FROM pg_roles WHERE rolname LIKE 'staff\\_%'"
                    " OR rolname IN ('master', 'amy', 'zed')"),
              "0");
    EXPECT_EQ(value("SELECT count(*) FROM pg_class WHERE relname LIKE 'staff%'"), "0");
    EXPECT_FALSE(CanConnect(as("master", "Master-pw1")));
    // The shared-login table is still there.
    EXPECT_EQ(list(q(adminUri), {"--table", "shared", "--table-password", kTablePassword}),
              kMasterOnly);
}

// A person who leaves his own ALTER ROLE open at his psql holds up only a
// change to himself: the administrator's passwd fails within the server's
// lock timeout, naming the cause, with no verifier on standard error;
// disabling him ends his session, and then the passwd goes through.
TEST_F(GateholdToolSecured, APersonsOpenChangeOfHisRoleIsNamedAndEndedWithHisSessions)
{
    testing::PsqlSession zed(as("zed").toStdString(), "zed_open", staff->AdminUri());
    ASSERT_TRUE(zed.run("BEGIN"));
    ASSERT_TRUE(zed.run("ALTER ROLE CURRENT_USER PASSWORD 'Zed-by-hand-1'"));
    const ToolRun held = runTool(on({"users", "passwd"}, "master", {"zed", "--password", "Zed-new-1-and-more"}));
    EXPECT_EQ(held.exitCode, 1);
    EXPECT_NE(text(held.err).find("held by an unfinished transaction of another session"),
              std::string::npos)
        << text(held.err);
    EXPECT_EQ(text(held.err).find("SCRAM"), std::string::npos) << text(held.err);
    // Others are changed meanwhile.
    ok(on({"users", "passwd"}, "master", {"amy", "--password", "Amy-new-1-and-more"}));
    ok(on({"users", "disable"}, "master", {"zed"}));
    zed.finish();
    EXPECT_EQ(value("SELECT count(*) FROM pg_stat_activity WHERE usename = 'zed'"), "0");
    ok(on({"users", "enable"}, "master", {"zed"}));
    ok(on({"users", "passwd"}, "master", {"zed", "--password", "Zed-new-1-and-more"}));
    EXPECT_TRUE(CanConnect(staff->UriAs("zed", "Zed-new-1-and-more")));

    // A power that a DBA gave him beyond his level is named, and his
    // password is not the table's to set.
    ASSERT_TRUE(RawSession(staff->AdminUri()).exec("GRANT pg_execute_server_program TO zed").ok);
    const ToolRun borrowed =
        runTool(on({"users", "passwd"}, "master", {"zed", "--password", "Zed-new-2-and-more"}));
    EXPECT_EQ(borrowed.exitCode, 1);
    EXPECT_NE(text(borrowed.err).find("holds more than a level of staff: member of pg_execute_server_program"),
              std::string::npos)
        << text(borrowed.err);
    EXPECT_FALSE(CanConnect(staff->UriAs("zed", "Zed-new-2-and-more")));
    ASSERT_TRUE(RawSession(staff->AdminUri()).exec("REVOKE pg_execute_server_program FROM zed").ok);
}

// Every change as the administrator, each seen through the server, and the
// server's own trail of them.
TEST_F(GateholdToolSecured, TheAdministratorChangesPeopleThroughTheServer)
{
    const auto canLogIn = [&](const std::string &user, const std::string &password) {
        return CanConnect(staff->UriAs(user, password));
    };
    ok(on({"users", "add"}, "master",
          {"eve", "--real-name", "Eve", "--access", "4", "--password", "Eve-pw-1-and-more"}));
    EXPECT_TRUE(canLogIn("eve", "Eve-pw-1-and-more"));
    EXPECT_EQ(value("SELECT pg_has_role('eve', 'staff_level_4', 'MEMBER')"), "t");
    EXPECT_EQ(value("SELECT pg_has_role('eve', 'staff_level_3', 'MEMBER')"), "f");

    ok(on({"users", "passwd"}, "master", {"amy", "--password", "Amy-new-4-and-more"}));
    EXPECT_TRUE(canLogIn("amy", "Amy-new-4-and-more"));
    EXPECT_FALSE(canLogIn("amy", "Amy-pw-3"));

    ok(on({"users", "access"}, "master", {"zed", "2"}));
    EXPECT_EQ(value("SELECT \"Access\" FROM staff WHERE \"User Name\" = 'zed'"), "2");
    EXPECT_EQ(value("SELECT pg_has_role('zed', 'staff_level_2', 'MEMBER')"), "t");

    ok(on({"users", "disable"}, "master", {"eve"}));
    EXPECT_FALSE(canLogIn("eve", "Eve-pw-1-and-more"));
    ok(on({"users", "enable"}, "master", {"eve"}));
    EXPECT_TRUE(canLogIn("eve", "Eve-pw-1-and-more"));

    ok(on({"users", "delete"}, "master", {"amy"}));
    EXPECT_EQ(value("SELECT count(*) FROM pg_roles WHERE rolname = 'amy'"), "0");

    const std::string name = shown("master");
    const ToolStep steps[] = {
        {on({"users", "list"}, "master"), "", 0,
         "4\t4\teve\tEve\n"
         "1\t0\tmaster\tMaster\n"
         "3\t2\tzed\tZed\n"},
        {on({"users", "add"}, "master", {"eve", "--password", "x-long-enough-pw"}), "", 1,
         "user 'eve' already exists in '" + name + "'"},
        {on({"users", "delete"}, "master", {"nobody"}), "", 1,
         "no user 'nobody' in '" + name + "'"},
        // The tool keeps the last one at level 0, and so does the server.
        {on({"users", "access"}, "master", {"master", "5"}), "", 1,
         "'master' is the last user at level 0 in '" + name + "'"},
        {on({"users", "access"}, "master", {"master", "5", "--force"}), "", 1,
         "the last person at level 0 of staff who can log in must stay"},
        {on({"users", "disable"}, "master", {"master"}), "", 1,
         "the last person at level 0 of staff who can log in must stay"},
        {on({"users", "disable"}, "master", {"nobody"}), "", 1,
         "no person of staff is named \"nobody\""},
    };
    runSteps(steps);
    EXPECT_TRUE(canLogIn("master", "Master-pw1"));

    // The trail is the server's, each change by the login that made it.
    const ToolRun audit = runTool(on({"audit"}, "master"));
    ASSERT_EQ(audit.exitCode, 0) << text(audit.err);
    EXPECT_TRUE(audit.out.contains("\tmaster\tlocal\tlogin\tmaster\t")) << text(audit.out);
    QByteArray byMaster;
    for (const QByteArray &line : audit.out.split('\n'))
        if (line.split('\t').value(1) == "master")
            byMaster += line + '\n';
    EXPECT_EQ(changesIn(byMaster, "master"), (Rows{{"user-created", "eve"},
                                                   {"password-set", "amy"},
                                                   {"access-changed", "zed"},
                                                   {"login-disabled", "eve"},
                                                   {"login-enabled", "eve"},
                                                   {"user-deleted", "amy"}}));
    EXPECT_TRUE(changesIn(runTool(on({"audit"}, "master", {"--since", "2999-01-01"})).out, "master")
                    .empty());
    EXPECT_FALSE(audit.out.contains("Eve-pw-1-and-more") || audit.out.contains("Amy-new-4-and-more"));
}

// Whoever is above level 0 reads the people, and the server refuses him
// every change, in its own words.
TEST_F(GateholdToolSecured, APersonAboveLevelZeroGetsTheServersRefusal)
{
    const std::string refused = "only a person at level 0 may change the users of staff";
    struct Case {
        QStringList args;
        std::string message;
    };
    const Case cases[] = {
        {on({"users", "add"}, "zed", {"eve", "--access", "0", "--password", "Eve-pw-1-and-more"}), refused},
        {on({"users", "passwd"}, "zed", {"amy", "--password", "Amy-new-4-and-more"}), refused},
        {on({"users", "access"}, "zed", {"amy", "0"}), refused},
        {on({"users", "delete"}, "zed", {"amy"}), refused},
        {on({"users", "disable"}, "zed", {"amy"}), refused},
        {on({"audit"}, "zed"), "permission denied"},
    };
    for (const Case &c : cases)
        expectFailure(runTool(c.args), 1, c.message, c.args.join(' ').toStdString());

    const ToolRun listed = runTool(on({"users", "list"}, "zed"));
    EXPECT_EQ(listed.exitCode, 0) << text(listed.err);
    EXPECT_EQ(text(listed.out), "2\t3\tamy\tPond, Amy\n1\t0\tmaster\tMaster\n3\t5\tzed\tZed\n");
    EXPECT_EQ(value("SELECT count(*) FROM pg_roles WHERE rolname = 'eve'"), "0");
    EXPECT_EQ(value("SELECT \"Access\" FROM staff WHERE \"User Name\" = 'amy'"), "3");
    EXPECT_TRUE(CanConnect(staff->UriAs("amy", "Amy-pw-3")));
}

// A URI that names a person without his password: the server wants one, and
// the tool asks for it before any other; libpq's own means come first.
TEST_F(GateholdToolSecured, TheServerPasswordIsAskedWhenTheUriHasNone)
{
    const QString master = q(staff->Uri() + "&user=master");
    const std::string name = shownAt(master.toStdString(), "staff");
    const QByteArray people =
        "2\t3\tamy\tPond, Amy\n1\t0\tmaster\tMaster\n3\t5\tzed\tZed\n";
    const ToolStep steps[] = {
        {{"users", "list", master, "--table", "staff"}, "Master-pw1\n", 0, text(people)},
        // The server's password first, then the new person's.
        {{"users", "add", master, "--table", "staff", "eve"}, "Master-pw1\nEve-pw-1-and-more\n", 0, ""},
        {{"users", "list", master, "--table", "staff"}, "wrong\n", 1,
         "'" + name + "': the server refused the user name or the password"},
        {{"users", "list", master, "--table", "staff"}, "", 1,
         "no password on standard input (server password for master)"},
        {{"check", master, "--table", "staff"}, "Master-pw1\n", 0,
         name + ": ok, server-secured: its server enforces the levels and the passwords;"
                " 4 persons\n"
             + name + ": password policy min=8,max=128 (the default) for new passwords: not little more than the"
                " user's names, nor a common password\n"},
    };
    runSteps(steps);
    EXPECT_TRUE(CanConnect(staff->UriAs("eve", "Eve-pw-1-and-more")));

    // On a terminal, without echo.
    const TerminalRun typed = runToolOnTerminal({"users", "list", master, "--table", "staff"},
                                                {{"Server password for master: ", "Master-pw1\n"}});
    EXPECT_EQ(typed.exitCode, 0) << text(typed.err);
    EXPECT_TRUE(typed.out.startsWith("2\t3\tamy\t")) << text(typed.out);
    EXPECT_FALSE(typed.echoed.contains("Master-pw1")) << text(typed.echoed);

    // PGPASSWORD is libpq's, read before anything is asked.
    qputenv("PGPASSWORD", "Master-pw1");
    const ToolRun fromEnvironment = runTool({"users", "list", master, "--table", "staff"});
    qunsetenv("PGPASSWORD");
    EXPECT_EQ(fromEnvironment.exitCode, 0) << text(fromEnvironment.err);
    EXPECT_EQ(fromEnvironment.out.count('\n'), 4) << text(fromEnvironment.out);
}

// check says which kind a server table is; set, upgrade, disable and enable
// refuse the kind they do not fit.
TEST_F(GateholdToolSecured, EachKindOfServerTableIsNamedAndKeptToWhatFitsIt)
{
    const QString super = q(staff->AdminUri());
    ok(tp({"create", super, "--table", "shared", "--kdf", "min", "--test-only-weak-kdf", "--master-password", "m",
           "--shared-login"}));
    const QString file = createTable("users.db");
    const std::string sharedName = shownAt(staff->AdminUri(), "shared");
    const std::string warning =
        sharedName + ": warning: every seat that holds its shared server login can administer"
                     " its users: read and change every row, the settings and the trail"
                     " (gatehold copy --server-secured makes a table whose server enforces the"
                     " levels)\n";
    const std::string rules = "is server-secured: its rules are its server's roles";
    const std::string notSecured = "is not a server-secured table: its users do not log in to the"
                                   " server as themselves";
    const ToolStep steps[] = {
        {on({"check"}, "amy"), "", 0,
         shown("amy") + ": ok, server-secured: its server enforces the levels and the passwords;"
                        " 3 persons\n"
             + shown("amy") + ": password policy min=8,max=128 (the default) for new passwords: not little more than the"
                " user's names, nor a common password\n"},
        {{"check", super, "--table", "shared"}, "", 0,
         sharedName + ": ok, protected by a table password\n" + warning},
        {on({"set"}, "master", {"--audit", "on"}), "", 1, "'" + shown("master") + "' " + rules},
        {on({"upgrade"}, "master", {"--kdf", "min", "--test-only-weak-kdf"}), "", 1, "'" + shown("master") + "' " + rules},
        {{"users", "disable", super, "--table", "shared", "master"}, "", 1,
         "'" + sharedName + "' " + notSecured},
        {{"users", "enable", file, "master"}, "", 1, "'" + file.toStdString() + "' " + notSecured},
        {{"users", "disable", file, "master", "--table", "x"}, "", 2,
         "--table names a table on a server"},
    };
    runSteps(steps);
    EXPECT_EQ(list(super, {"--table", "shared", "--table-password", kTablePassword}), kMasterOnly);
}

TEST_F(GateholdToolNewSecured, CreateOnAServerNeedsTheSharedLoginFlag)
{
    const QString super = q(adminUri);
    const ToolRun refused =
        runTool(tp({"create", super, "--kdf", "min", "--test-only-weak-kdf", "--master-password", "m"}));
    expectUsageError(refused, "gatehold server init", "create", "create without --shared-login");
    EXPECT_TRUE(refused.err.contains("with --shared-login of the old kind")) << text(refused.err);
    expectFailure(runTool({"check", super}), 1, "'" + shownAt(adminUri, "users") + "' not found",
                  "check");
    expectUsageError(runTool(tp({"create", path("u.db"), "--kdf", "min", "--test-only-weak-kdf", "--master-password", "m",
                                 "--shared-login"})),
                     "--shared-login is for a table on a server", "create", "a file");
    EXPECT_FALSE(QFileInfo::exists(path("u.db")));
}

// A table file whose rows are in both forms: the legacy one carries its
// password over when asked to, with a warning, and its person has no level
// until he has changed it; the hashed one cannot.
TEST_F(GateholdToolNewSecured, CopyMakesEachUserAPersonWithWhatPasswordCanComeAlong)
{
    const QString file = createTable("users.db", {"--legacy-cipher", "--table-password", "t"});
    ok(tp({"users", "add", file, "gone", "--password", "g-long-enough-pw"}));
    ok(tp({"users", "add", file, "old", "--real-name", "Old Timer", "--access", "3", "--password",
           "Old-pw-1-and-more"}));
    ok(tp({"users", "delete", file, "gone"}));
    // Switched to hashes with its rows left to move at their logins, as a
    // table is while another program switches it, or one switched by an
    // older tool still is.
    TUsersTableFile(file.toStdString(), std::string(kTablePassword))
        .Users()
        .SetStorage({true, TKdfLimit::Min});
    ok(tp({"users", "add", file, "young", "--access", "7", "--password", "Young-pw-1-and-more"}));
    ok(tp({"users", "passwd", file, "master", "--password", "Master-pw-2-and-more"}));
    // master and young hold hashes now, old his cipher form.
    EXPECT_EQ(storedPassword(file, "old"), EncryptPassword("Old-pw-1-and-more"));

    made = {"staff"};
    const std::string staff = shownAt(adminUri, "staff");
    // Without the flag, no password comes along.
    const ToolRun bare =
        runTool(tp({"copy", file, q(adminUri), "--to-table", "staff", "--server-secured"}));
    ASSERT_EQ(bare.exitCode, 0) << text(bare.err);
    EXPECT_EQ(text(bare.out), "3 users copied from " + file.toStdString() + " to " + staff
                                  + ", each a person of the server\n"
                                    "made without a usable password; set one with `gatehold users"
                                    " passwd`: master, old, young\n");
    EXPECT_FALSE(CanConnect(as("old", "Old-pw-1-and-more")));
    DropSecuredTable(adminUri, "staff");
    const ToolRun run = runTool(tp({"copy", file, q(adminUri), "--to-table", "staff",
                                    "--server-secured", "--carry-legacy-passwords"}));
    ASSERT_EQ(run.exitCode, 0) << text(run.err);
    EXPECT_EQ(text(run.out), "3 users copied from " + file.toStdString() + " to " + staff
                                 + ", each a person of the server\n"
                                   "made without a usable password; set one with `gatehold users"
                                   " passwd`: master, young\n");
    EXPECT_EQ(text(run.err), "gatehold: warning: the legacy cipher has no key: anyone holding an"
                             " old copy of '" + file.toStdString() + "' knows these passwords;"
                             " each of these persons is at level 10 until he changes his own:"
                             " old\n");

    EXPECT_TRUE(CanConnect(as("old", "Old-pw-1-and-more")));
    EXPECT_FALSE(CanConnect(as("young", "Young-pw-1-and-more")));
    EXPECT_FALSE(CanConnect(as("master", "Master-pw-2-and-more")));
    EXPECT_EQ(RawSession(adminUri)
                  .exec("SELECT \"UserId\", \"Access\", \"User Name\", \"Real Name\" FROM staff"
                        " ORDER BY 1")
                  .rows,
              (Rows{{"1", "0", "master", "Master"},
                    {"3", "10", "old", "Old Timer"},
                    {"4", "7", "young", ""}}));
    ChangeOwnServerPassword(uri, "staff", "old", "Old-pw-1-and-more", "Old-pw-2");
    EXPECT_EQ(value("SELECT \"Access\" FROM staff WHERE \"User Name\" = 'old'"), "3");
    // A superuser gives the administrator a password, then he the others.
    ASSERT_TRUE(RawSession(adminUri).exec("ALTER ROLE master PASSWORD 'Master-pw-3'").ok);
    ok({"users", "passwd", q(as("master", "Master-pw-3")), "--table", "staff", "young",
        "--password", "Young-pw-2-and-more"});
    EXPECT_TRUE(CanConnect(as("young", "Young-pw-2-and-more")));

    // Refused: no one at level 0, a file as DEST, a prefix or a carry
    // without the flag, a DEST that is there, a table of hashes holding a
    // cipher form that someone who could write it planted.
    const QString headless = createTable("headless.db");
    ok(tp({"users", "access", headless, "master", "5", "--force"}));
    const QString planted = createTable("planted.db");
    ok(tp({"users", "add", planted, "mole", "--password", "Mole-pw-1-and-more"}));
    {
        TUsersTableFile opened(planted.toStdString(), std::string(kTablePassword));
        ASSERT_TRUE(opened.Users().FindUser("mole"));
        opened.Table().Edit();
        opened.Table().FieldByName(UsersField::Password).SetAsString(EncryptPassword("Owned-1"));
        opened.Table().Post();
    }
    const struct {
        QStringList args;
        int exitCode;
        std::string message;
    } cases[] = {
        {tp({"copy", headless, q(adminUri), "--to-table", "other", "--server-secured"}), 1,
         "'" + headless.toStdString() + "' has no user at level 0"},
        {tp({"copy", file, path("copy.db"), "--server-secured"}), 2,
         "is a table file, not a server's URI"},
        {tp({"copy", file, q(adminUri), "--to-table", "other", "--role-prefix", "p_"}), 2,
         "--role-prefix names the roles of a server-secured table"},
        {tp({"copy", file, q(adminUri), "--to-table", "other", "--carry-legacy-passwords"}), 2,
         "--carry-legacy-passwords carries passwords to a server-secured table"},
        {tp({"copy", planted, q(adminUri), "--to-table", "other", "--server-secured",
             "--carry-legacy-passwords"}),
         1, "the password of 'mole' is in the legacy cipher form in a table that holds only hashes"},
        {tp({"copy", file, q(adminUri), "--to-table", "staff", "--server-secured"}), 1,
         "'" + staff + "' already exists; it is left as it is"},
    };
    for (const auto &c : cases) {
        const std::string what = c.args.join(' ').toStdString();
        if (c.exitCode == 2)
            expectUsageError(runTool(c.args), c.message, "copy", what);
        else
            expectFailure(runTool(c.args), c.exitCode, c.message, what);
    }
    EXPECT_EQ(value("SELECT count(*) FROM pg_class WHERE relname LIKE 'other%'"), "0");
    EXPECT_FALSE(QFileInfo::exists(path("copy.db")));

    // From a shared-login table on the server: a person's name is a role
    // of the whole server, so a name that another table's person holds is
    // refused, and nothing is made.
    ok({"create", q(adminUri), "--table", "shared", "--kdf", "min", "--test-only-weak-kdf", "--master-password",
        "Boss-pw-1-and-more", "--table-password", "s", "--legacy-cipher", "--shared-login"});
    const QStringList fromShared = {"copy", q(adminUri), q(adminUri), "--from-table", "shared",
                                    "--to-table", "other", "--role-prefix", "other_",
                                    "--server-secured", "--carry-legacy-passwords"};
    expectFailure(runTool(fromShared, "s\n"), 1, "a role named \"master\" exists on the server",
                  "a name taken");
    EXPECT_EQ(value("SELECT count(*) FROM pg_roles WHERE rolname LIKE 'other\\_%'"), "0");
    DropSecuredTable(adminUri, "staff");
    made.push_back("other");
    const ToolRun shared = runTool(fromShared, "s\n");
    ASSERT_EQ(shared.exitCode, 0) << text(shared.err);
    EXPECT_EQ(text(shared.out), "1 user copied from " + shownAt(adminUri, "shared") + " to "
                                    + shownAt(adminUri, "other")
                                    + ", each a person of the server\n");
    EXPECT_NE(text(shared.err).find("knows these passwords"), std::string::npos);
    EXPECT_TRUE(CanConnect(as("master", "Boss-pw-1-and-more")));
}

TEST(GateholdToolSecuredHelp, EachNewCommandAndOptionIsDescribed)
{
    struct Case {
        QStringList args;
        std::vector<const char *> shows;
    };
    const Case cases[] = {
        {{"--help"},
         {"server init URI --table NAME", "server drop URI --table NAME", "users disable URI NAME",
          "users enable URI NAME", "--server-secured", "--shared-login"}},
        {{"server", "init", "--help"},
         {"--role-prefix P", "--admin NAME", "--real-name TEXT", "P\"level_0\" to\nP\"level_10\"",
          "each a member of the next weaker one", "owner role", "the view NAME",
          "trail NAME$audit", "functions", "gatehold server\ndrop removes all of it",
          "Server password for NAME: "}},
        {{"server", "drop", "--help"}, {"its\npersons' roles", "Prints\nthe persons"}},
        {{"users", "disable", "--help"}, {"server-secured", "cannot log in until he is enabled"}},
        {{"create", "--help"}, {"--shared-login", "gatehold server init"}},
        {{"copy", "--help"},
         {"--server-secured", "--role-prefix P", "--carry-legacy-passwords",
          "at level 10 until he has changed his own"}},
        {{"server", "set", "--help"}, {"--trail-keep DAYS", "--connection-limit N", "(365)", "(5)"}},
        {{"check", "--help"}, {"warning line", "server-secured"}},
        {{"set", "--help"}, {"On a server-secured table only the password\npolicy is a setting"}},
        {{"upgrade", "--help"}, {"server-secured table is refused"}},
    };
    for (const Case &c : cases) {
        const std::string what = c.args.join(' ').toStdString();
        const ToolRun run = runTool(c.args);
        EXPECT_EQ(run.exitCode, 0) << what << ": " << text(run.err);
        for (const char *shown : c.shows)
            EXPECT_TRUE(run.out.contains(shown)) << what << " lacks " << shown << ":\n"
                                                 << text(run.out);
    }
}

} // namespace
} // namespace gatehold
