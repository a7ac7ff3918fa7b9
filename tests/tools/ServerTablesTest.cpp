// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// The tool on a table on a PostgreSQL server, named by its URI and --table,
// and copies of a users table between a file and a server: real tool
// processes against the test program's own server.

#include "ToolFixture.h"

#include <DataFixture.h>
#include <PsqlSession.h>
#include <SharedPgServer.h>

#include <DBErrors.h>
#include <PasswordCipher.h>
#include <TableFile.h>
#include <UsersTable.h>
#include <UsersTableFile.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace gatehold {
namespace {

using namespace test;
using testing::Engine;
using testing::PgServer;
using testing::PgServerOptions;
using testing::PsqlSession;
using testing::SharedPgServer;

// The stored password of a user wherever the table lies; nullopt when there
// is no such user.
std::optional<std::string> storedPasswordIn(const TTableLocation &table, const std::string &user,
                                            const std::string &tablePassword = kTablePassword)
{
    TUsersTableFile opened(table, tablePassword);
    if (!opened.Users().FindUser(user))
        return std::nullopt;
    return opened.Table().FieldByName(UsersField::Password).AsString();
}

// A temporary directory and a database of its own on the test server.
class GateholdToolServer : public GateholdToolUsers {
protected:
    void SetUp() override
    {
        // The base SetUp runs first, so its temporary directory and helpers are ready before any
        // database is made.
        GateholdToolUsers::SetUp();
        // Only fixtures that need a server ask the shared server for a new database. File-engine
        // runs skip that and keep uri empty.
        if (needsServer())
            uri = QString::fromStdString(SharedPgServer().CreateDatabase());
    }
    // Plain server tests always want a database. GateholdToolTables overrides this so its File
    // parameter makes none.
    virtual bool needsServer() const { return true; }

    // What messages call a table on the server. The test server's URIs hold
    // no password, so they are shown as they are.
    std::string shown(const QString &table = "users") const
    {
        // For a URI U and the table "staff", this gives "U#staff". Because nothing is masked here,
        // it matches the tool's messages only while the URI carries no password.
        return (uri + "#" + table).toStdString();
    }

    // Holds a fresh database's URI from SetUp. It stays empty when needsServer() was false at that
    // time.
    QString uri;
};

// The same commands on a table file and on a server table: FILE, or URI
// --table NAME.
class GateholdToolTables : public GateholdToolServer,
                           public ::testing::WithParamInterface<Engine> {
protected:
    // gtest sets the parameter before SetUp runs, so this override can decide there whether a
    // database is made.
    bool needsServer() const override { return onServer(); }
    bool onServer() const { return GetParam() == Engine::Server; }

    // The words that name the table `name`.
    QStringList table(const QString &name) const
    {
        // A server table takes three words: the URI, --table and the name. A file table takes a
        // single path, "<name>.db", in the fixture's directory. Commands put these words right
        // after their own, as the `on` lambdas in the tests do.
        if (onServer())
            return {uri, "--table", name};
        return {path(name + ".db")};
    }
    std::string shownTable(const QString &name) const
    {
        // This mirrors table(): the same choice decides how messages print the table, either the
        // URI with "#name" or the file path.
        return onServer() ? shown(name) : path(name + ".db").toStdString();
    }
    // What create needs to make a table on a server of the shared-login kind.
    QStringList sharedLogin() const
    {
        // Only server tables get --shared-login at create, so the same create step works unchanged
        // on both engines.
        return onServer() ? QStringList{"--shared-login"} : QStringList{};
    }
    // The line that check adds for a shared-login table on a server.
    std::string warned(const QString &name) const
    {
        // File tables produce no warning line, so expected outputs can always append warned() and
        // get the right text for either engine.
        return onServer() ? shownTable(name)
                                + ": warning: every seat that holds its shared server login can"
                                  " administer its users: read and change every row, the settings"
                                  " and the trail (gatehold copy --server-secured makes a table"
                                  " whose server enforces the levels)\n"
                          : std::string();
    }
    TTableLocation location(const QString &name) const
    {
        // This builds the location the library opens in-process, bypassing the tool. It points at
        // the same table the tool's words name.
        return onServer() ? TTableLocation{uri.toStdString(), name.toStdString()}
                          : TableFileLocation(path(name + ".db").toStdString());
    }
};

// One ordered run of the tool against one table, identical on both engines. Each step depends on
// the table the earlier steps left behind.
TEST_P(GateholdToolTables, UsersAreCreatedChangedListedAndCheckedAlike)
{
    const QStringList staff = table("staff");
    const std::string name = shownTable("staff");
    // A command of the table, its words after the table's.
    const auto on = [&](QStringList command, const QStringList &rest) {
        return command << staff << rest;
    };
    // This builds the refusal given when the only level-0 user would be deleted or lose level 0.
    // Only the trailing verb after --force differs between commands.
    const auto last = [&](const char *user, const char *forced) {
        return "'" + std::string(user) + "' is the last user at level 0 in '" + name + "'"
               + ": without one, what is open to level 0 only (such as the users'"
                 " administration) is open to nobody; --force "
               + forced + " all the same";
    };
    // Each step holds arguments, standard input, the expected exit code and the expected text. Ids
    // follow the order of adding: master 1, bob 2, amy 3, zed 4. Raising amy to level 5 makes
    // master the last level-0 user, so both attempts on master fail. Returning amy to 0 then lets
    // master be deleted. The empty --password exits 2, a usage error, while the empty typed
    // password exits 1. The listing is sorted by descending id.
    const ToolStep steps[] = {
        {on({"create"}, QStringList{"--kdf", "min", "--test-only-weak-kdf", "--master-password", "m", "--table-password",
                                    "t"} + sharedLogin()),
         "", 0, ""},
        {on({"create"}, QStringList{"--kdf", "min", "--test-only-weak-kdf", "--master-password", "m", "--table-password",
                                    "t"} + sharedLogin()),
         "", 1, "'" + name + "' already exists; it is left as it is"},
        {on({"check"}, {}), "", 0,
         name + ": ok, protected by a table password\n" + warned("staff")},
        {tp(on({"users", "add"}, {"bob", "--real-name", "Bob Brown", "--access", "3", "--password",
                                  "b-long-enough-pw"})),
         "", 0, ""},
        // The table password first, then the user's.
        {on({"users", "add"}, {"amy", "--access", "0"}), "t\na-long-enough-pw\n", 0, ""},
        {tp(on({"users", "add"}, {"zed", "--password", "z-long-enough-pw"})), "", 0, ""},
        {tp(on({"users", "add"}, {"bob", "--password", "x-long-enough-pw"})), "", 1,
         "user 'bob' already exists in '" + name + "'"},
        {tp(on({"users", "add"}, {"eve", "--password", ""})), "", 2,
         "--password: an empty password is refused without --allow-empty-password"},
        {tp(on({"users", "add"}, {"eve"})), "\n", 1,
         "password for eve: an empty password is refused without --allow-empty-password"},
        {on({"users", "list"}, {"--table-password", "wrong"}), "", 1,
         "no password of the session fits"},
        {on({"users", "list"}, {}), "", 1, "no password on standard input"},
        {tp(on({"users", "passwd"}, {"bob", "--password", "n3w-long-enough-pw"})), "", 0, ""},
        {tp(on({"users", "delete"}, {"zed"})), "", 0, ""},
        {tp(on({"users", "delete"}, {"nobody"})), "", 1, "no user 'nobody' in '" + name + "'"},
        {tp(on({"users", "access"}, {"amy", "5"})), "", 0, ""},
        {tp(on({"users", "delete"}, {"master"})), "", 1, last("master", "deletes him")},
        {tp(on({"users", "access"}, {"master", "9"})), "", 1, last("master", "changes his level")},
        {tp(on({"users", "list"}, {})), "", 0,
         "3\t5\tamy\t\n"
         "2\t3\tbob\tBob Brown\n"
         "1\t0\tmaster\tMaster\n"},
        {tp(on({"users", "access"}, {"amy", "0"})), "", 0, ""},
        {tp(on({"users", "delete"}, {"master"})), "", 0, ""},
        {tp(on({"users", "list"}, {})), "", 0, "3\t0\tamy\t\n2\t3\tbob\tBob Brown\n"},
        {on({"check"}, {}), "", 0,
         name + ": ok, protected by a table password\n" + warned("staff")},
    };
    runSteps(steps);
    // These checks read the table directly, so they show what the tool's passwd and add stored,
    // not only what it printed.
    EXPECT_TRUE(holdsPasswordIn("n3w-long-enough-pw", location("staff"), "bob"));
    EXPECT_TRUE(holdsPasswordIn("a-long-enough-pw", location("staff"), "amy"));
    // zed was deleted among the steps, so no row for him remains at all.
    EXPECT_EQ(storedPasswordIn(location("staff"), "zed"), std::nullopt);
}

// A table made with the legacy cipher, switched to hashes with every row
// moved at once; check counts the rows in the cipher form, and names one
// written into the table of hashes afterwards.
TEST_P(GateholdToolTables, ALegacyTableIsUpgradedAtOnceAndCheckNamesACipherFormWrittenLater)
{
    const QStringList staff = table("staff");
    const std::string name = shownTable("staff");
    const auto on = [&](QStringList command, const QStringList &rest) {
        return command << staff << rest;
    };
    // Without the table password, check prints only this line and the server warning. The cipher
    // and policy lines need the password.
    const std::string ok = name + ": ok, protected by a table password\n" + warned("staff");
    // This policy line follows every check that is given the table password, both before and after
    // the upgrade.
    const std::string policy = name
                               + ": password policy min=8,max=128 (the default) for new passwords:"
                                 " not little more than the user's names, nor a common password\n";
    // "3 users" counts master, bob and amy: master was made by create, and the two others were
    // added in cipher form. A wrong table password stops the upgrade before anything moves. After
    // the upgrade, passwd and add write hashes, so the second upgrade moves 0 passwords.
    const ToolStep steps[] = {
        {on({"create"}, QStringList{"--kdf", "min", "--test-only-weak-kdf", "--master-password", "m", "--table-password",
                                    "t", "--legacy-cipher"} + sharedLogin()),
         "", 0, ""},
        {tp(on({"users", "add"}, {"bob", "--password", "b-long-enough-pw"})), "", 0, ""},
        {tp(on({"users", "add"}, {"amy", "--password", "a-long-enough-pw"})), "", 0, ""},
        // Without the table password, check says what it said before.
        {on({"check"}, {}), "", 0, ok},
        {tp(on({"check"}, {})), "", 0,
         ok + name
             + ": passwords in the legacy cipher form, which anyone who reads the table can turn"
               " back into the passwords (3 users); gatehold upgrade switches the table to"
               " hashes\n"
             + policy},
        {on({"upgrade"}, {"--kdf", "min", "--test-only-weak-kdf", "--table-password", "wrong"}), "", 1,
         "no password of the session fits"},
        {tp(on({"upgrade"}, {"--kdf", "min", "--test-only-weak-kdf"})), "", 0,
         name + ": passwords are now hashed (min); 3 passwords moved to hashes\n"},
        {tp(on({"check"}, {})), "", 0,
         ok + name + ": passwords hashed (min); 0 users still in the legacy cipher form\n"
             + policy},
        {tp(on({"users", "passwd"}, {"bob", "--password", "b2-long-enough-pw"})), "", 0, ""},
        {tp(on({"users", "add"}, {"cat", "--password", "c-long-enough-pw"})), "", 0, ""},
        {tp(on({"upgrade"}, {"--kdf", "min", "--test-only-weak-kdf"})), "", 0,
         name + ": passwords were already hashed (min); 0 passwords moved to hashes\n"},
    };
    runSteps(steps);
    // Every row holds a hash, the dormant ones too, and everyone logs in.
    const std::tuple<const char *, const char *> people[] = {
        {"bob", "b2-long-enough-pw"}, {"cat", "c-long-enough-pw"}, {"amy", "a-long-enough-pw"}, {"master", "m"}};
    // master's row predates the upgrade, bob's was rewritten by passwd, and cat was added after
    // the upgrade. All of them must now hold hashes.
    for (const auto &[user, password] : people) {
        SCOPED_TRACE(user);
        const std::optional<std::string> stored = storedPasswordIn(location("staff"), user);
        ASSERT_TRUE(stored);
        EXPECT_TRUE(IsPasswordHash(*stored));
        // If DecryptPassword could turn a stored value back into the password, the row would still
        // be in cipher form. The inequality rules that out.
        EXPECT_NE(DecryptPassword(*stored), password);
        // A new open for each user keeps FindUser's row current for PasswordMatches. Without it,
        // one user's match could run against another user's row.
        TUsersTableFile opened(location("staff"), std::string(kTablePassword));
        ASSERT_TRUE(opened.Users().FindUser(user));
        EXPECT_TRUE(opened.Users().PasswordMatches(password));
        // Appending "x" checks that the match is exact and not just accepting any input.
        EXPECT_FALSE(opened.Users().PasswordMatches(std::string(password) + "x"));
    }

    // The cipher form of a password someone knows, written into amy's row
    // (UserId 3): it logs nobody in, check names it, and a new upgrade
    // does not turn it into a hash.
    {
        TUsersTableFile opened(location("staff"), std::string(kTablePassword));
        ASSERT_TRUE(opened.Users().FindUser("amy"));
        // The cipher form is written through the library directly, because the tool itself writes
        // only hashes into a table of hashes.
        opened.Table().Edit();
        opened.Table().FieldByName(UsersField::Password).SetAsString(EncryptPassword("owned"));
        opened.Table().Post();
        // Once the table is switched to hashes, a password stored in cipher form is refused at
        // login even when the password itself is correct.
        EXPECT_FALSE(opened.Users().PasswordMatches("owned"));
    }
    // The row number is amy's UserId, 3. The summary line counts the one non-hash row, and a
    // separate line names it.
    const std::string tampered =
        name + ": passwords hashed (min); 1 user with a password that is not a hash, refused at"
               " login\n"
        + policy + name + ": row 3: 'Password' is not a hash in a table of hashes\n";
    // check fails, on standard output as for damage.
    const auto checked = [&] {
        // check exits 1, as for damage, and puts its whole report on standard output. It writes
        // the report there rather than on standard error.
        const ToolRun run = runTool(tp(on({"check"}, {})));
        EXPECT_EQ(run.exitCode, 1) << text(run.err);
        EXPECT_EQ(text(run.out), ok + tampered);
    };
    checked();
    // upgrade still exits 0 but reports the non-hash row and leaves it alone. It does not hash a
    // cipher value it found afterwards.
    const ToolStep upgrade[] = {
        {tp(on({"upgrade"}, {"--kdf", "min", "--test-only-weak-kdf"})), "", 0,
         name + ": passwords were already hashed (min); 0 passwords moved to hashes; 1 user with"
                " a password that is not a hash, refused at login (gatehold check names them)\n"},
    };
    runSteps(upgrade);
    // A second check after the upgrade gives the same failure, which shows the upgrade changed
    // nothing.
    checked();
    // This equality holds only because EncryptPassword gives the same output for the same input.
    // The row still holds exactly what was written.
    EXPECT_EQ(storedPasswordIn(location("staff"), "amy"), EncryptPassword("owned"));
}

// A user's hash names the Argon2 costs that checking it runs, and whoever can
// write the table chooses them: one beyond what this library makes logs
// nobody in, unrun, and check and users list name the row. Were it run, the
// test would hang on it until ctest's timeout.
TEST_P(GateholdToolTables, AHashAskingForCostsBeyondOursIsNeverRunAndIsNamed)
{
    const QStringList staff = table("staff");
    const std::string name = shownTable("staff");
    const auto on = [&](QStringList command, const QStringList &rest) {
        return command << staff << rest;
    };
    const ToolStep made[] = {
        {on({"create"}, QStringList{"--kdf", "min", "--test-only-weak-kdf", "--master-password",
                                    "m", "--table-password", "t"} + sharedLogin()),
         "", 0, ""},
        {tp(on({"users", "add"}, {"bob", "--password", "b-long-enough-pw"})), "", 0, ""},
    };
    runSteps(made);
    {
        // The hash is edited in place through the library. The tool never writes such costs
        // itself.
        TUsersTableFile opened(location("staff"), std::string(kTablePassword));
        ASSERT_TRUE(opened.Users().FindUser("bob"));
        std::string hash = opened.Table().FieldByName(UsersField::Password).AsString();
        // The min KDF's hash holds ",t=1,", and the assert proves that here. That segment is 5
        // characters long, which is why exactly 5 are replaced below. The commas on each side are
        // kept, so the neighbouring fields stay intact.
        const std::size_t passes = hash.find(",t=1,");
        ASSERT_NE(passes, std::string::npos) << hash;
        hash.replace(passes, 5, ",t=4294967295,");
        opened.Table().Edit();
        opened.Table().FieldByName(UsersField::Password).SetAsString(hash);
        opened.Table().Post();
        EXPECT_FALSE(opened.Users().PasswordMatches("b"));
        // A non-empty CurrentRowProblems shows the library flags the edited row as damaged without
        // running the costly check.
        EXPECT_FALSE(opened.Users().CurrentRowProblems().empty());
    }
    // The same wording appears in both reports. bob is UserId 2 because master, made by create, is
    // 1.
    const std::string damage = "'Password' asks for Argon2 costs outside what Gatehold makes";
    const ToolRun checked = runTool(tp(on({"check"}, {})));
    EXPECT_EQ(checked.exitCode, 1) << text(checked.err);
    // check reports the row on standard output, prefixed by the table's printed name and its row
    // number.
    EXPECT_NE(text(checked.out).find(name + ": row 2: " + damage), std::string::npos)
        << text(checked.out);
    const ToolRun listed = runTool(tp(on({"users", "list"}, {})));
    EXPECT_EQ(listed.exitCode, 1) << text(listed.err);
    // users list fails as a whole and names the damaged row by UserId on standard error.
    EXPECT_NE(text(listed.err).find("the row of UserId 2 is damaged: " + damage),
              std::string::npos)
        << text(listed.err);
}

TEST_P(GateholdToolTables, CreateMakesAHashedTableUnlessTheLegacyCipherIsAsked)
{
    // Both runs use the same fixture, with distinct table names "new" and "old", so the second
    // create does not find the first table.
    for (const bool legacy : {false, true}) {
        SCOPED_TRACE(legacy);
        const QString made = legacy ? "old" : "new";
        QStringList args = tp(QStringList{"create"} << table(made) << "--kdf" << "min" << "--test-only-weak-kdf"
                                                     << "--master-password" << "m"
                                                     << sharedLogin());
        if (legacy)
            args << "--legacy-cipher";
        const ToolRun run = runTool(args);
        ASSERT_EQ(run.exitCode, 0) << text(run.err);
        // bob is added after create, so the storage mode is checked for later rows as well as the
        // row create wrote.
        const ToolRun added =
            runTool(tp(QStringList{"users", "add"} << table(made) << "bob" << "--password" << "b-long-enough-pw"));
        ASSERT_EQ(added.exitCode, 0) << text(added.err);
        for (const char *user : {"master", "bob"}) {
            const std::optional<std::string> stored = storedPasswordIn(location(made), user);
            ASSERT_TRUE(stored) << user;
            // Every row is a hash exactly when --legacy-cipher was not given, for master and bob
            // alike.
            EXPECT_EQ(IsPasswordHash(*stored), !legacy) << user;
        }
        EXPECT_TRUE(holdsPasswordIn("m", location(made), "master"));
        EXPECT_TRUE(holdsPasswordIn("b-long-enough-pw", location(made), "bob"));
        TUsersTableFile opened(location(made), std::string(kTablePassword));
        // The setting records the mode: "legacy", or "hashed:" followed by the KDF name, here min
        // from --kdf min.
        EXPECT_EQ(opened.Table().Setting(kPasswordStorageSetting),
                  legacy ? "legacy" : "hashed:min");
        const ToolRun checked = runTool(tp(QStringList{"check"} << table(made)));
        EXPECT_EQ(checked.exitCode, 0) << text(checked.err);
        // check succeeds in both modes, and its line shows which storage the table uses.
        EXPECT_NE(text(checked.out).find(legacy ? "legacy cipher form, which anyone"
                                                : "passwords hashed (min); 0 users still"),
                  std::string::npos)
            << text(checked.out);
    }
}

// A table that is not there, and one that is something else.
TEST_P(GateholdToolTables, ATableThatIsNotThereOrNotAUsersTableIsNamed)
{
    // This makes a table at "items" with a single string field, "Item", directly through the
    // library. It is a real table that is not a users table.
    CreateTable(location("items"), {{{"Item", ftString, 0}}, {}}, std::nullopt, TKdfLimit::Min);
    struct Case {
        QStringList args;
        std::string message;
    };
    // For a missing table, users list and users add are matched only on the quoted name, while
    // check also says "not found". Create refuses "items" because a table is there, whatever kind
    // it is.
    const Case cases[] = {
        {QStringList{"users", "list"} << table("missing"), "'" + shownTable("missing") + "'"},
        {QStringList{"check"} << table("missing"), "'" + shownTable("missing") + "' not found"},
        {tp(QStringList{"users", "add"} << table("missing") << "bob" << "--password" << "b-long-enough-pw"),
         "'" + shownTable("missing") + "'"},
        {QStringList{"users", "list"} << table("items"), "'User Name'"},
        {tp(QStringList{"create"} << table("items") << "--master-password" << "m"
                                  << sharedLogin()),
         "'" + shownTable("items") + "' already exists; it is left as it is"},
    };
    // The joined arguments label a failing case in gtest's output.
    for (const Case &c : cases)
        expectFailure(runTool(c.args), 1, c.message, c.args.join(' ').toStdString());
    // Unlike users list, check on the wrong kind of table exits 1 and reports on standard output.
    // It names the table first and the missing 'User Name' field after.
    const ToolRun checked = runTool(QStringList{"check"} << table("items"));
    EXPECT_EQ(checked.exitCode, 1) << text(checked.err);
    EXPECT_TRUE(checked.out.startsWith(QByteArray::fromStdString(shownTable("items") + ": ")))
        << text(checked.out);
    EXPECT_TRUE(checked.out.contains("'User Name'")) << text(checked.out);
}

// Each GateholdToolTables test runs once per engine, on a table file and on a server table.
// EngineName gives the instances readable names.
INSTANTIATE_TEST_SUITE_P(Engines, GateholdToolTables,
                         ::testing::Values(Engine::File, Engine::Server), testing::EngineName);

// --table and its kin name a table on a server, "users" unless given; each
// name is a table of its own.
TEST_F(GateholdToolServer, TheTableOptionsNameATableOnAServer)
{
    // With no --table the table is "users". The second create, with --table other, is a separate
    // table in the same database.
    ok(tp({"create", uri, "--kdf", "min", "--test-only-weak-kdf", "--master-password", "m", "--shared-login"}));
    ok(tp({"create", uri, "--table", "other", "--kdf", "min", "--test-only-weak-kdf", "--master-password", "m",
           "--shared-login"}));
    // bob gets no --access, and the listing shows he is at level 10.
    ok(tp({"users", "add", uri, "bob", "--password", "b-long-enough-pw"}));
    EXPECT_EQ(list(uri, {"--table", "users", "--table-password", kTablePassword}),
              "2\t10\tbob\t\n1\t0\tmaster\tMaster\n");
    // The "other" table holds only its master, because bob went to "users" alone.
    EXPECT_EQ(list(uri, {"--table", "other", "--table-password", kTablePassword}), kMasterOnly);
    // check is given no table password, so it prints only the status line and the shared-login
    // warning for the default table.
    const ToolRun checked = runTool({"check", uri});
    EXPECT_EQ(text(checked.out),
              shown() + ": ok, protected by a table password\n" + shown()
                  + ": warning: every seat that holds its shared server login can administer its"
                    " users: read and change every row, the settings and the trail (gatehold"
                    " copy --server-secured makes a table whose server enforces the levels)\n");

    // The file's bytes are kept so the end of the test can show that no refused command touched
    // it.
    const QString file = createTable("users.db");
    const QByteArray before = contents(file);
    struct Case {
        QStringList args;
        const char *message;
        const char *help;
    };
    // The table options apply only to a server's side. --table on a file is refused, and so are
    // --from-table and --to-table on a file side. copy takes no plain --table, and a copy needs
    // two locations. Each case is a usage error, expected to mention the matching command's help.
    const Case cases[] = {
        {tp({"users", "list", file, "--table", "users"}),
         "--table names a table on a server; '", "users list"},
        {{"check", file, "--table", "users"}, "is a table file, not a server's URI", "check"},
        {tp({"create", path("new.db"), "--table", "users", "--master-password", "m"}),
         "--table names a table on a server", "create"},
        {tp({"users", "list", uri, "--table", ""}), "--table: a table name cannot be empty",
         "users list"},
        {tp({"copy", file, uri, "--from-table", "users"}), "--from-table names a table on a server",
         "copy"},
        {tp({"copy", uri, path("copy.db"), "--to-table", "users"}),
         "--to-table names a table on a server", "copy"},
        {tp({"copy", uri, path("copy.db"), "--table", "users"}), "unknown option '--table'", "copy"},
        {tp({"copy", uri}), "missing argument", "copy"},
    };
    for (const Case &c : cases) {
        const std::string what = c.args.join(' ').toStdString();
        expectUsageError(runTool(c.args), c.message, c.help, what);
    }
    EXPECT_EQ(contents(file), before);
    // A refused create or copy must not leave a new file behind.
    EXPECT_FALSE(QFileInfo::exists(path("new.db")));
    EXPECT_FALSE(QFileInfo::exists(path("copy.db")));
}

// No server there: a clear error, and no password asked first.
TEST_F(GateholdToolServer, AServerThatCannotBeReachedIsAFailure)
{
    // The host names a directory under the temporary directory that is never made, so there is no
    // socket to connect to.
    const QString nowhere = "postgresql:///nodb?host=" + path("no-such-socket-dir");
    // The list includes both copy directions. The last one makes its source file while the list is
    // being built, before any tool runs.
    for (const QStringList &args :
         {QStringList{"create", nowhere, "--kdf", "min", "--test-only-weak-kdf", "--shared-login"},
          QStringList{"users", "list", nowhere},
          QStringList{"check", nowhere}, QStringList{"copy", nowhere, path("copy.db")},
          QStringList{"copy", createTable("users.db"), nowhere}}) {
        const std::string what = args.join(' ').toStdString();
        const ToolRun run = runTool(args);
        // No standard input is given, so a password prompt would fail differently. The expected
        // message shows the connection fails first, naming the default table "users".
        expectFailure(run, 1, "'" + nowhere.toStdString() + "#users': cannot connect to the server",
                      what);
    }
    // A copy whose server side cannot be reached leaves no destination file.
    EXPECT_FALSE(QFileInfo::exists(path("copy.db")));
}

// What the server refuses after the password (no such database, a role that
// may not log in, his connections or the server's all taken) is said with the
// server's reason: never as a wrong password, never with a second prompt.
TEST_F(GateholdToolServer, ARefusalAfterThePasswordIsTheServersReason)
{
    // A server of its own, whose two ordinary slots can be taken (three more
    // are kept for superusers).
    PgServer server(PgServerOptions{.maxConnections = 5});
    // This database belongs to the private server, not to the shared one.
    const std::string database = server.CreateDatabase();
    // For ".../db7?host=..." this keeps "db7": it takes the part before '?', then the part after
    // the last '/'.
    const QString name = QString::fromStdString(database).section('?', 0, 0).section('/', -1);
    // The superuser's session ends before the slots are counted.
    ASSERT_EQ(PsqlSession(database).Run("CREATE ROLE amy LOGIN PASSWORD 'Amy-pw-1' CONNECTION LIMIT 1;"
                                        " CREATE ROLE bob LOGIN PASSWORD 'Bob-pw-1';"
                                        " CREATE ROLE nol NOLOGIN PASSWORD 'Nol-pw-1'"),
              "");
    // as() adds a user and can swap the database by replacing "/name?" with "/db?". This works
    // only while the bare URI keeps that form.
    const QString bare = QString::fromStdString(server.UriWithoutUser(name.toStdString()));
    const auto as = [&](const QString &user, const QString &db = {}) {
        QString uri = bare + "&user=" + user;
        return db.isEmpty() ? uri : uri.replace("/" + name + "?", "/" + db + "?");
    };
    // This session takes amy's one allowed connection, since her role has CONNECTION LIMIT 1, and
    // holds it through every case. So the tool's own connection as amy is refused.
    const PsqlSession amy((as("amy") + "&password=Amy-pw-1").toStdString());
    struct Case {
        const char *what;
        QString uri;
        const char *password;
        const char *reason;
    };
    const Case cases[] = {
        {"no such database", as("bob", "nosuchdb"), "Bob-pw-1",
         "database \"nosuchdb\" does not exist"},
        {"a role that may not log in", as("nol"), "Nol-pw-1",
         "role \"nol\" is not permitted to log in"},
        {"his connections all taken", as("amy"), "Amy-pw-1",
         "too many connections for role \"amy\""},
    };
    // Each refusal must exit 1, carry the server's reason after a fixed prefix, and never be
    // worded as a wrong user name or password.
    const auto expectReason = [](const ToolRun &run, const char *reason, const std::string &what) {
        EXPECT_EQ(run.exitCode, 1) << what;
        EXPECT_NE(text(run.err).find("the server refused the connection: "), std::string::npos)
            << what << ": " << text(run.err);
        EXPECT_NE(text(run.err).find(reason), std::string::npos) << what << ": " << text(run.err);
        EXPECT_FALSE(run.err.contains("user name or the password")) << what << ": " << text(run.err);
    };
    // The terminal run answers the password prompt once. A count of exactly one prompt shows that
    // the refusal did not lead to asking again.
    for (const Case &c : cases) {
        // Asked once for the password the URI lacks, then the reason.
        const TerminalRun typed = runToolOnTerminal(
            {"users", "list", c.uri, "--table", "users"},
            {{"Server password for ", QByteArray(c.password) + "\n"}});
        expectReason(typed, c.reason, c.what);
        EXPECT_EQ(typed.err.count("Server password for"), 1) << c.what << ": " << text(typed.err);
        // Given in the URI, the same reason, with the password hidden.
        for (const QStringList &args :
             {QStringList{"check", c.uri + "&password=" + c.password, "--table", "users"},
              QStringList{"users", "list", c.uri + "&password=" + c.password, "--table", "users"}}) {
            const ToolRun run = runTool(args);
            expectReason(run, c.reason, c.what);
            // When the password is given in the URI, the refusal message must not repeat it.
            EXPECT_FALSE(run.err.contains(c.password)) << c.what << ": " << text(run.err);
        }
    }
    // The server's ordinary slots all taken: amy's one and bob's.
    const PsqlSession bob((as("bob") + "&password=Bob-pw-1").toStdString());
    const ToolRun full = runTool({"users", "list", as("bob") + "&password=Bob-pw-1", "--table", "users"});
    expectReason(full, "reserved for", "the server's slots all taken");
}

// A server that takes the connection and never answers: the tool gives up
// after the URI's connect_timeout, having tried once, not once more.
TEST_F(GateholdToolServer, AServerThatDoesNotAnswerIsTriedOnce)
{
    QTemporaryDir sockets;
    ASSERT_TRUE(sockets.isValid());
    // libpq looks for a socket named ".s.PGSQL.<port>" in the host directory, so this file stands
    // where port 5432 is expected.
    const std::string file = sockets.filePath(".s.PGSQL.5432").toStdString();
    // A non-blocking socket makes accept() return -1 once no connection is pending. That ends the
    // counting loop below instead of blocking.
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must keep its final zero, which the empty initialiser provides, so the path must be
    // strictly shorter than the field.
    ASSERT_LT(file.size(), sizeof(address.sun_path));
    file.copy(address.sun_path, file.size());
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    // The kernel completes connections into the backlog without any accept, so the client connects
    // and then waits for an answer that never comes.
    ASSERT_EQ(::listen(listener, 16), 0);
    // connect_timeout=2 bounds each run to about two seconds of waiting.
    const QString silent = "postgresql:///db?host=" + sockets.path()
                           + "&port=5432&user=amy&connect_timeout=2";
    int accepted = 0;
    for (const QStringList &args : {QStringList{"users", "list", silent, "--table", "users"},
                                    QStringList{"check", silent, "--table", "users"}}) {
        const std::string what = args.join(' ').toStdString();
        const ToolRun run = runTool(args);
        expectFailure(run, 1, "cannot connect to the server", what);
        int now = 0;
        // The loop drains every connection the tool left pending. One per command means the tool
        // did not retry after the timeout.
        for (int client; (client = ::accept(listener, nullptr, nullptr)) >= 0; ++now)
            ::close(client);
        EXPECT_EQ(now, 1) << what;
        accepted += now;
    }
    // That is two commands with one connection each.
    EXPECT_EQ(accepted, 2);
    ::close(listener);
}

// file -> server -> file: the same users, ids and passwords each way, the
// same table password and no other, and new users numbered after the copied.
TEST_F(GateholdToolServer, ACopyFromAFileToAServerAndBackKeepsUsersIdsAndTablePassword)
{
    const QString file = createTable("users.db");
    // Ids are given in order: bob 2, carl 3, dora 4.
    ok(tp({"users", "add", file, "bob", "--real-name", "Bob Brown", "--access", "3", "--password",
           "b-long-enough-pw"}));
    ok(tp({"users", "add", file, "carl", "--access", "7", "--password", "c-long-enough-pw"}));
    ok(tp({"users", "add", file, "dora", "--access", "0", "--password", "d-long-enough-pw"}));
    ok(tp({"users", "delete", file, "bob"}));
    // After deleting bob and dora, carl (3) and master (1) remain. A copy must keep id 3, and the
    // next user must get 4, after the highest present id, even though 4 was used before.
    ok(tp({"users", "delete", file, "dora"})); // the highest id, gone
    const QByteArray users = list(file);
    ASSERT_EQ(users, "3\t7\tcarl\t\n1\t0\tmaster\tMaster\n");

    const QString back = path("back.db");
    struct Copy {
        QStringList args;
        QByteArray input;
        std::string printed;
    };
    // The copies run in sequence, each from the previous one's destination: file to the server's
    // "users", then "users" to "staff", then "staff" to back.db. The second reads the table
    // password from standard input. The third reads it from the environment variable set just
    // below.
    const Copy copies[] = {
        {tp({"copy", file, uri}), "",
         "2 users copied from " + file.toStdString() + " to " + shown() + "\n"},
        // Between two tables on the server, the table password read.
        {{"copy", uri, uri, "--to-table", "staff"}, "t\n",
         "2 users copied from " + shown() + " to " + shown("staff") + "\n"},
        {{"copy", uri, back, "--from-table", "staff", "--table-password-env",
          "GATEHOLD_TEST_COPY_PASSWORD"},
         "", "2 users copied from " + shown("staff") + " to " + back.toStdString() + "\n"},
    };
    // The variable must exist before the loop, because the third copy names it through
    // --table-password-env.
    qputenv("GATEHOLD_TEST_COPY_PASSWORD", kTablePassword);
    for (const Copy &c : copies) {
        const std::string what = c.args.join(' ').toStdString();
        const ToolRun run = runTool(c.args, c.input);
        EXPECT_EQ(run.exitCode, 0) << what << ": " << text(run.err);
        EXPECT_EQ(text(run.out), c.printed) << what;
        // A successful copy writes nothing to standard error, not even a prompt.
        EXPECT_TRUE(run.err.isEmpty()) << what << ": " << text(run.err);
    }

    struct Table {
        QStringList words;
        TTableLocation location;
    };
    // Each copy is checked both through the tool's words and through a direct location that opens
    // the same table.
    const Table copied[] = {
        {{uri}, {uri.toStdString(), "users"}},
        {{uri, "--table", "staff"}, {uri.toStdString(), "staff"}},
        {{back}, TableFileLocation(back.toStdString())},
    };
    for (const Table &t : copied) {
        const std::string what = t.words.join(' ').toStdString();
        // The listing must equal the original file's, ids included.
        EXPECT_EQ(list(t.words[0], t.words.mid(1) << "--table-password" << kTablePassword), users)
            << what;
        const ToolRun checked = runTool(QStringList{"check"} << t.words);
        EXPECT_EQ(checked.exitCode, 0) << what << ": " << text(checked.out + checked.err);
        EXPECT_TRUE(holdsPasswordIn("c-long-enough-pw", t.location, "carl")) << what;
        EXPECT_TRUE(holdsPasswordIn("m", t.location, "master")) << what;
        // The verifier came along: another table password does not open it.
        expectFailure(runTool(QStringList{"users", "list"} << t.words << "--table-password"
                                                           << "not-t"),
                      1, "no password of the session fits", what);
        // The next user gets the id after the highest copied.
        ok(tp(QStringList{"users", "add"} << t.words << "eve" << "--password" << "e-long-enough-pw"));
        EXPECT_TRUE(list(t.words[0], t.words.mid(1) << "--table-password" << kTablePassword)
                        .contains("\n4\t10\teve\t\n"))
            << what;
    }
}

// The source opens only with its table password, and a refused copy leaves
// nothing behind.
TEST_F(GateholdToolServer, ACopyNeedsTheSourcesTablePassword)
{
    const QString file = createTable("users.db");
    struct Case {
        QStringList args;
        QByteArray input;
        const char *message;
    };
    const Case cases[] = {
        {{"copy", file, uri, "--table-password", "not-t"}, "", "no password of the session fits"},
        {{"copy", file, uri}, "not-t\n", "no password of the session fits"},
        {{"copy", file, uri}, "", "no password on standard input (table password for"},
    };
    for (const Case &c : cases) {
        expectFailure(runTool(c.args, c.input), 1, c.message, c.args.join(' ').toStdString());
        // After each refusal, the server still has no "users" table, so nothing was created before
        // the password was checked.
        expectFailure(runTool({"check", uri}), 1, "'" + shown() + "' not found", "check");
    }
}

// A copy never goes over a table that is there, on either side, and says so
// before it asks for a password.
TEST_F(GateholdToolServer, ACopyRefusesAnExistingDestination)
{
    const QString file = createTable("users.db");
    // This destination has its own table password, "o", and the next lines give the same one to
    // the server's "taken" table.
    const QString other = createTable("other.db", {"--table-password", "o"});
    ok({"create", uri, "--table", "taken", "--kdf", "min", "--test-only-weak-kdf", "--master-password", "m",
        "--table-password", "o", "--shared-login"});
    ok({"users", "add", uri, "--table", "taken", "kept", "--password", "k-long-enough-pw", "--table-password",
        "o"});
    // The listing and the file bytes are kept so the end of the test can show neither destination
    // changed.
    const QByteArray takenBefore = list(uri, {"--table", "taken", "--table-password", "o"});
    const QByteArray otherBefore = contents(other);
    // The directory case checks that a directory is refused as a copy destination rather than used
    // as a place to put a file.
    ASSERT_TRUE(QDir(dir.path()).mkdir("box"));
    const std::string kept = "' already exists; it is left as it is";
    struct Case {
        QStringList args;
        std::string message;
    };
    const Case cases[] = {
        {{"copy", file, uri, "--to-table", "taken"}, "'" + shown("taken") + kept},
        {{"copy", uri, other, "--from-table", "taken"}, "'" + other.toStdString() + kept},
        {{"copy", file, other}, "'" + other.toStdString() + kept},
        {{"copy", uri, uri, "--from-table", "taken", "--to-table", "taken"},
         "'" + shown("taken") + kept},
        {{"copy", uri, path("box"), "--from-table", "taken"},
         "'" + path("box").toStdString() + "' is a directory; name the table file"},
    };
    // No table password given or read: the refusal comes first.
    for (const Case &c : cases)
        expectFailure(runTool(c.args), 1, c.message, c.args.join(' ').toStdString());
    EXPECT_EQ(list(uri, {"--table", "taken", "--table-password", "o"}), takenBefore);
    EXPECT_EQ(contents(other), otherBefore);
    // The refused copy into the directory wrote nothing inside it.
    EXPECT_TRUE(QDir(path("box")).isEmpty());
}

// A password in the URI is never printed: not in output, messages or
// prompts, whether libpq reads it or cannot.
TEST_F(GateholdToolServer, APasswordInTheUriIsNeverShown)
{
    // The test server lets its superuser in without a password, so a URI's
    // password is not in the way; "hunter2" is in each.
    const QString userPart = "postgresql://postgres:hunter2@/";
    const QString database = uri.mid(uri.indexOf(":///") + 4); // gatehold_N?host=...
    struct Uri {
        const char *what;
        QString uri;
        // This is false for the URI whose escape libpq cannot read, so the test expects a read
        // error instead of a server connection.
        bool reaches; // libpq can read it
    };
    // The password appears in every place a URI can hold one: the user part, a plain parameter, a
    // parameter with a percent-encoded name, a user part holding '?', and an escape libpq rejects.
    // Two variants also add sslpassword. The last case moves every setting into parameters,
    // turning the database's '?' into '&'.
    const Uri uris[] = {
        {"user part", userPart + database, true},
        {"parameter", uri + "&password=hunter2", true},
        {"encoded parameter name", uri + "&pass%77ord=hunter2", true},
        {"'?' in the user part", "postgresql://postgres:hunter2?x@/" + database, true},
        {"an escape libpq cannot read", "postgresql://postgres:hunter2%zz@/" + database, false},
        {"user part and parameter", userPart + database + "&password=hunter2b", true},
        {"the client key's password", uri + "&sslpassword=hunter2", true},
        {"both passwords", uri + "&password=hunter2&ssl%70assword=hunter2c", true},
        {"parameters only, a '/' among them",
         "postgresql://?dbname=" + QString(database).replace('?', '&') + "&password=hunter2", true},
    };
    const auto expectHidden = [](const ToolRun &run, const std::string &what) {
        EXPECT_FALSE(run.out.contains("hunter2")) << what << ": " << text(run.out);
        EXPECT_FALSE(run.err.contains("hunter2")) << what << ": " << text(run.err);
    };
    int n = 0;
    for (const Uri &u : uris) {
        // Each URI gets its own table, "t1", "t2" and so on, so creates in one variant do not find
        // another variant's table in the shared database.
        const QString table = QString("t%1").arg(++n);
        const auto at = [&](const QStringList &words) {
            QStringList args = words;
            // The URI goes right after the command words, at index 2 for "users ..." and 1
            // otherwise. For example, at({"users", "list"}) gives "users list <uri> --table t3".
            args.insert(words[0] == "users" ? 2 : 1, u.uri);
            return args << "--table" << table;
        };
        SCOPED_TRACE(u.what);
        // A URI that cannot be read fails every command before any connection is made, and the
        // message must still leave out the password.
        if (!u.reaches) {
            for (const QStringList &args :
                 {at({"check"}), at({"users", "list"}), tp(at({"create", "--master-password", "m", "--shared-login"}))}) {
                const ToolRun run = runTool(args);
                expectFailure(run, 1, "the server's URI cannot be read", u.what);
                expectHidden(run, u.what);
            }
            continue;
        }
        const QString copy = path(table + ".db");
        struct Run {
            QStringList args;
            int exitCode;
            const char *shows; // in stdout or stderr, beside the server's name
        };
        // Check fails before create and succeeds after it, and a second create is refused. A wrong
        // table password and a missing user are refused. The copy to a file carries only master,
        // hence "1 user". Copying that file back onto the same table is refused because the table
        // exists. Each case gives at least one message that names the server.
        const Run runs[] = {
            {at({"check"}), 1, "not found"},
            {tp(at({"create", "--kdf", "min", "--test-only-weak-kdf", "--master-password", "m", "--shared-login"})), 0,
             nullptr},
            {tp(at({"create", "--kdf", "min", "--test-only-weak-kdf", "--master-password", "m", "--shared-login"})), 1,
             "already exists"},
            {at({"check"}), 0, ": ok, protected by a table password"},
            {tp(at({"users", "list"})), 0, nullptr},
            {at({"users", "list", "--table-password", "wrong"}), 1, "no password of the session fits"},
            {tp(at({"users", "delete", "nobody"})), 1, "no user 'nobody' in '"},
            {tp({"copy", u.uri, copy, "--from-table", table}), 0, "1 user copied from "},
            {tp({"copy", copy, u.uri, "--to-table", table}), 1, "already exists"},
        };
        for (const Run &r : runs) {
            const std::string what = r.args.join(' ').toStdString();
            const ToolRun run = runTool(r.args);
            EXPECT_EQ(run.exitCode, r.exitCode) << what << ": " << text(run.err);
            if (r.shows) {
                const QByteArray said = run.out + run.err;
                EXPECT_TRUE(said.contains(r.shows)) << what << ": " << text(said);
                // Only the part before '?' is searched, the database name, so the server is still
                // named while the password stays hidden.
                EXPECT_TRUE(said.contains(database.section('?', 0, 0).toUtf8()))
                    << what << ": " << text(said);
            }
            expectHidden(run, what);
        }
        // Nor in the prompt for the table password.
        const TerminalRun typed = runToolOnTerminal(at({"users", "list"}),
                                                    {{"Table password for ", "t\n"}});
        EXPECT_EQ(typed.exitCode, 0) << text(typed.err);
        EXPECT_TRUE(typed.err.contains(database.section('?', 0, 0).toUtf8())) << text(typed.err);
        expectHidden(typed, "prompt");
    }
}

} // namespace
} // namespace gatehold
