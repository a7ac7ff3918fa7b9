// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// The PostgreSQL engine, through the public API. TableTest and PlacesTest
// run their cases on both engines; here are those about filters and table
// passwords, on both, and what only a server has: its URI and its absence.

#include "DataFixture.h"

#include <DBErrors.h>
#include <ServerUri.h>
#include <SharedPgServer.h>
#include <UsersTable.h>

#include <functional>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace gatehold;
using namespace gatehold::testing;

namespace {

void expectError(TDBErrorCode code, const std::function<void()> &action,
                 const std::string &wording = {})
{
    try {
        action();
        ADD_FAILURE() << "no engine error";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.ErrorCode(), code) << e.what();
        EXPECT_NE(std::string(e.what()).find(wording), std::string::npos) << e.what();
    }
}

class BothEnginesTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        makeUsers("users.db", SampleUsers());
    }
};

// "dbTest" connected to a new database of the test program's server.
class PgEngineTest : public DataTest {
protected:
    void SetUp() override
    {
        uri_ = SharedPgServer().CreateDatabase();
        connect(uri_);
        makeUsers("users", SampleUsers());
    }

    std::string uri_;
};

TEST_P(BothEnginesTest, AFilterComparesBytesAndCountsWhatItLetsThrough)
{
    auto table = openUsers("users.db");
    struct Case {
        const char *filter;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"[User Name]<>'master'", {"Bob", "amy", "carl", "zed"}},
        {"[Access]>=3 AND [Access]<9.5", {"Bob", "amy", "carl"}},
        {"NOT ([Real Name]>'M') OR [User Name]='zed'", {"Bob", "zed"}},
        {"[Access]=3 AND [User Name]>'Z'", {"amy"}}, // bytewise: 'a' after 'Z', 'B' before
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filter);
        table->SetFilter(c.filter);
        table->SetFiltered(true);
        EXPECT_EQ(names(*table), c.expected);
        EXPECT_EQ(table->RecordCount(), int(c.expected.size()));
        EXPECT_EQ(table->FindKey("master"), false);
    }
}

TEST_P(BothEnginesTest, AProtectedTableOpensOnlyWithItsPassword)
{
    makeUsers("secret.db", SampleUsers(), std::string("k\0y", 3));
    expectError(TDBErrorCode::InvalidPassword, [&] { openUsers("secret.db"); },
                "is protected, and no password of the session fits");
    {
        SessionPassword wrong(TEncipheredPassword("k"));
        expectError(TDBErrorCode::InvalidPassword, [&] { openUsers("secret.db"); });
    }
    SessionPassword right(TEncipheredPassword(std::string("k\0y", 3)));
    EXPECT_EQ(names(*openUsers("secret.db")), SampleOrders().front().expected);
}

TEST_F(PgEngineTest, MissingTablesAndServersAreEngineErrors)
{
    expectError(TDBErrorCode::TableNotFound, [&] { openUsers("nothing"); });
    expectError(TDBErrorCode::TableExists, [&] {
        CreateTable(TTableLocation{uri_, "users"}, UsersTableDef(), std::nullopt, TKdfLimit::Min);
    });
    // No server listens on a socket directory that does not exist.
    TDatabase nowhere;
    nowhere.SetDatabaseName("dbNowhere");
    nowhere.SetDriverName("STANDARD");
    nowhere.Params().Add("PATH=postgresql:///db?host=/nonexistent-gatehold-socket-dir");
    nowhere.Open();
    TTable table;
    table.SetDatabaseName("dbNowhere");
    table.SetTableName("users");
    expectError(TDBErrorCode::IOError, [&] { table.Open(); });
}

TEST_F(PgEngineTest, MessagesNameTheServerTableWithoutAPassword)
{
    ASSERT_TRUE(uri_.starts_with("postgresql:///"));
    const std::string rest = uri_.substr(14); // "db?host=...&port=...&user=postgres"
    const std::string parameters = "dbname=" + rest.substr(0, rest.find('?')) + "&"
                                   + rest.substr(rest.find('?') + 1);
    // Every spelling libpq reads as a password: in the user part (where a
    // "?" does not end it), as a parameter, as a parameter whose name is
    // escaped, in both places at once, and among parameters with no database
    // path before them (a "/" in a parameter's value does not start one).
    for (const std::string &uri :
         {uri_ + "&password=hunter2", "postgresql://postgres:hunter2@/" + rest,
          "postgresql://postgres:hunter2?x@/" + rest, uri_ + "&pass%77ord=hunter2",
          "postgresql://postgres:hunter2@/" + rest + "&password=hunter2b",
          "postgresql://?" + parameters + "&password=hunter2",
          // The client key's password is a secret too.
          uri_ + "&sslpassword=hunter2", uri_ + "&password=hunter2&ssl%70assword=hunter2b"}) {
        SCOPED_TRACE(uri);
        TDatabase database;
        database.SetDatabaseName("dbWithPassword");
        database.SetDriverName("STANDARD");
        database.Params().Add("PATH=" + uri);
        database.Open();
        TTable table;
        table.SetDatabaseName("dbWithPassword");
        table.SetTableName("users");
        table.Open();
        EXPECT_EQ(table.FileName().find("hunter2"), std::string::npos) << table.FileName();
        EXPECT_TRUE(table.FileName().ends_with("#users")) << table.FileName();
        EXPECT_TRUE(table.FileName().starts_with("postgresql://")) << table.FileName();
        EXPECT_EQ(table.RecordCount(), int(SampleUsers().size()));
    }
    // A URI that libpq cannot read is refused without quoting it: the part
    // it would quote may be the password.
    TDatabase unreadable;
    unreadable.SetDatabaseName("dbUnreadable");
    unreadable.SetDriverName("STANDARD");
    unreadable.Params().Add("PATH=" + uri_ + "&password=hunter2%zz");
    unreadable.Open();
    TTable table;
    table.SetDatabaseName("dbUnreadable");
    table.SetTableName("users");
    try {
        table.Open();
        ADD_FAILURE() << "an unreadable URI opened";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.ErrorCode(), TDBErrorCode::IOError);
        EXPECT_EQ(std::string(e.what()).find("hunter2"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("cannot be read"), std::string::npos) << e.what();
    }
}

// Where libpq finds a password in a URI, it is found as written, and the URI
// is shown without it; the rest is shown as given.
TEST(ServerUri, PasswordsAreFoundAsWrittenAndShownNowhere)
{
    struct Case {
        std::string uri;
        std::string shown;
        std::vector<std::string> passwords;
        bool readable;
    };
    const Case cases[] = {
        {"postgresql://u:pw@h/db?port=5", "postgresql://u@h/db?port=5", {"pw"}, true},
        {"postgres://h/db?password=pw&port=5", "postgres://h/db?port=5", {"pw"}, true},
        {"postgresql://h/db?port=5&pass%77ord=pw", "postgresql://h/db?port=5", {"pw"}, true},
        // libpq's user part ends at the first "@" before any "/".
        {"postgresql://u:pw?x@/db?host=/tmp", "postgresql://u@/db?host=/tmp", {"pw?x"}, true},
        {"postgresql://u?v@h/db?password=pw", "postgresql://u?v@h/db", {"pw"}, true},
        {"postgresql://u:a:b@h@x/db", "postgresql://u@h@x/db", {"a:b"}, true},
        // libpq connects with the parameter's; both are passwords.
        {"postgresql://u:one@h/db?password=two", "postgresql://u@h/db", {"one", "two"}, true},
        // Parameters start at the first "?" after the user part, a path or none.
        {"postgresql://?host=/tmp/s&password=pw", "postgresql://?host=/tmp/s", {"pw"}, true},
        {"postgresql://h?password=a/b", "postgresql://h", {"a/b"}, true},
        // but for one in the brackets of an IPv6 address, which is the host's.
        {"postgresql://[::1?password=x]/db", "postgresql://[::1?password=x]/db", {}, true},
        {"postgresql://h1,[::1]:5?password=pw", "postgresql://h1,[::1]:5", {"pw"}, true},
        // Empty passwords are none; empty parameters are not shown.
        {"postgresql://u:@h/db?password=&&port=5", "postgresql://u@h/db?port=5", {}, false},
        {"postgresql://h/db?", "postgresql://h/db", {}, true},
        // What libpq cannot read: its passwords are still found as written,
        // and a name it cannot decode is not shown.
        {"postgresql://u:pw%zz@/db", "postgresql://u@/db", {"pw%zz"}, false},
        {"postgresql://h/db?password=pw=x", "postgresql://h/db", {"pw=x"}, false},
        {"postgresql://h/db?pa%zz=1&port=5", "postgresql://h/db?port=5", {}, false},
        {"postgresql://h/db?pass%zzword=pw", "postgresql://h/db", {}, false},
        {"postgresql://h/db?a@b=1&password=pw", "postgresql://", {"pw"}, false},
        // Should what is left be unreadable, only the scheme is shown.
        {"postgresql://h/db?unknown=1", "postgresql://", {}, false},
        {"/home/u/tables", "postgresql://", {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.uri);
        EXPECT_EQ(ServerUriWithoutPassword(c.uri), c.shown);
        EXPECT_EQ(ServerUriPasswords(c.uri), c.passwords);
        EXPECT_EQ(ServerUriSecrets(c.uri), c.passwords); // nothing else secret here
        EXPECT_EQ(IsServerUriReadable(c.uri), c.readable);
    }
}

// Every parameter whose name holds "password" (the client key's sslpassword,
// escaped or not, and names libpq does not know) is a secret: found as
// written and never shown; only the server's password is a password.
TEST(ServerUri, EverySecretIsFoundAndShownNowhere)
{
    struct Case {
        std::string uri;
        std::string shown;
        std::vector<std::string> passwords;
        std::vector<std::string> secrets;
    };
    const Case cases[] = {
        {"postgresql://h/db?sslpassword=k&port=5", "postgresql://h/db?port=5", {}, {"k"}},
        {"postgresql://u:pw@h/db?sslpassword=k&password=p2", "postgresql://u@h/db",
         {"pw", "p2"}, {"pw", "k", "p2"}},
        {"postgresql://h/db?ssl%70assword=k&sslmode=require", "postgresql://h/db?sslmode=require",
         {}, {"k"}},
        {"postgresql://h/db?SSLPASSWORD=k&port=5", "postgresql://h/db?port=5", {}, {"k"}},
        {"postgresql://h/db?my_password_too=k", "postgresql://h/db", {}, {"k"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.uri);
        EXPECT_EQ(ServerUriWithoutPassword(c.uri), c.shown);
        EXPECT_EQ(ServerUriPasswords(c.uri), c.passwords);
        EXPECT_EQ(ServerUriSecrets(c.uri), c.secrets);
    }
}

// A table without an auto-increment field gets a hidden row id of its own.
TEST_F(PgEngineTest, ATableWithoutAnAutoIncrementFieldStillHasRowIds)
{
    TTableDef def;
    def.Fields = {{"Name", ftString}, {"Count", ftInteger, 5}, {"Data", ftBlob}};
    def.Indexes = {{"Name", false}};
    CreateTable(TTableLocation{uri_, "plain"}, def, std::nullopt, TKdfLimit::Min);
    auto table = openUsers("plain", "Name");
    ASSERT_EQ(table->FieldCount(), 3);
    for (const char *name : {"b", "a", "b"}) {
        table->Insert();
        table->FieldByName("Name").SetAsString(name);
        table->Post();
    }
    const std::vector<TRowText> rows = table->ReadRows(0, 10);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].Values[0], "a");
    EXPECT_EQ(rows[0].Values[1], "5");
    EXPECT_EQ(rows[1].Values[0], "b");
    EXPECT_LT(rows[1].RowId, rows[2].RowId); // ties in row id order
}

TEST_F(PgEngineTest, AServerTableNotMadeByUsIsNotATable)
{
    execElsewhere("foreign", "CREATE TABLE {table} (x bigint GENERATED ALWAYS AS IDENTITY)");
    expectError(TDBErrorCode::NotATable, [&] { openUsers("foreign"); }, "gatehold_meta");
    execElsewhere("users", "UPDATE gatehold_meta SET value = '99' WHERE key = 'format-version'");
    expectError(TDBErrorCode::NotATable, [&] { openUsers("users"); }, "format version 99");
}

// A server keeps text in its encoding (UTF-8 here), which has no zero byte;
// a table file would take one. The row is refused, and nothing is written.
TEST_F(PgEngineTest, TextTheServerCannotHoldIsRefusedAsAConstraint)
{
    auto table = openUsers("users");
    table->Insert();
    table->FieldByName("User Name").SetAsString(std::string("ze\0d", 4));
    expectError(TDBErrorCode::ConstraintViolation, [&] { table->Post(); }, "refuses the row");
    table->Cancel();
    EXPECT_EQ(table->RecordCount(), int(SampleUsers().size()));
}

// The test server's databases order text byte by byte anyway; in one that
// orders it by language rules, user names still order byte by byte. A
// table whose names take the database's order shows that it differs.
TEST_F(PgEngineTest, NamesOrderByteByByteInADatabaseWithLanguageOrder)
{
    static int made = 0;
    const std::string name = "gatehold_icu_" + std::to_string(++made);
    execElsewhere("", "CREATE DATABASE " + name
                          + " TEMPLATE template0 LOCALE_PROVIDER icu ICU_LOCALE 'en' LOCALE 'C'");
    connect(SharedPgServer().Uri(name));
    makeUsers("users", SampleUsers());
    makeUsers("language", SampleUsers());
    execElsewhere("language",
                  "ALTER TABLE {table} ALTER COLUMN \"User Name\" TYPE text COLLATE \"default\"");
    EXPECT_EQ(names(*openUsers("users")), SampleOrders().front().expected);
    EXPECT_EQ(names(*openUsers("language")),
              (std::vector<std::string>{"amy", "Bob", "carl", "master", "zed"}));
    EXPECT_EQ(CheckTable(TTableLocation{SharedPgServer().Uri(name), "language"}, UsersTableDef()),
              std::vector<std::string>{
                  "'User Name' orders by the collation 'default', not byte by byte (\"C\")"});
}

TEST_F(PgEngineTest, CheckNamesWhatIsWrongWithAServerTable)
{
    EXPECT_EQ(CheckTable(TTableLocation{uri_, "users"}, UsersTableDef()), std::vector<std::string>());
    EXPECT_FALSE(IsTableProtected(TTableLocation{uri_, "users"}));
    writeNull("users", "Access", "", "\"User Name\" = 'amy'");
    execElsewhere("users", "UPDATE {table} SET \"Access\" = 42 WHERE \"User Name\" = 'carl'");
    EXPECT_EQ(CheckTable(TTableLocation{uri_, "users"}, UsersTableDef()),
              (std::vector<std::string>{"row 2: 'Access' is empty (NULL)",
                                        "row 4: 'Access' is outside 0 to 10: 42"}));

    TTableDef bare = UsersTableDef();
    bare.Indexes.clear();
    CreateTable(TTableLocation{uri_, "bare"}, bare, TEncipheredPassword("pw"), TKdfLimit::Min);
    EXPECT_TRUE(IsTableProtected(TTableLocation{uri_, "bare"}));
    const std::vector<std::string> problems = CheckTable(TTableLocation{uri_, "bare"}, UsersTableDef());
    EXPECT_EQ(problems, (std::vector<std::string>{"lacks a unique index on 'User Name'",
                                                  "lacks an index on 'Real Name'",
                                                  "lacks an index on 'Access;User Name'"}));
    execElsewhere("odd", "CREATE TABLE {table} (x bigint)");
    ASSERT_EQ(CheckTable(TTableLocation{uri_, "odd"}, UsersTableDef()).size(), 1u);
    EXPECT_THROW(CheckTable(TTableLocation{uri_, "nothing"}, UsersTableDef()), EDBEngineError);
}

INSTANTIATE_TEST_SUITE_P(Engines, BothEnginesTest,
                         ::testing::Values(Engine::File, Engine::Server), EngineName);

} // namespace

// The server drops the table's session, as a restart or an administrator
// does while a program sits idle: the next operation opens a new one. A read
// that meets the drop is asked again; a write is not, since it may have
// landed, and says the connection failed; the next write goes through.
TEST_F(PgEngineTest, ADroppedSessionIsOpenedAgainAndOnlyAReadIsAskedAgain)
{
    auto table = openUsers("users");
    ASSERT_TRUE(table->FindKey("amy"));
    const auto dropSessions = [&] {
        // Ends the other sessions and waits until they are gone (for at
        // most five seconds), so that the next statement surely meets the drop.
        execElsewhere("users",
                      "DO $$ DECLARE tries int := 0; BEGIN"
                      " PERFORM pg_catalog.pg_terminate_backend(pid)"
                      " FROM pg_catalog.pg_stat_activity"
                      " WHERE datname = pg_catalog.current_database()"
                      " AND pid <> pg_catalog.pg_backend_pid();"
                      " LOOP PERFORM pg_catalog.pg_stat_clear_snapshot();"
                      " EXIT WHEN NOT EXISTS (SELECT 1 FROM pg_catalog.pg_stat_activity"
                      " WHERE datname = pg_catalog.current_database()"
                      " AND pid <> pg_catalog.pg_backend_pid()) OR tries = 500;"
                      " tries := tries + 1; PERFORM pg_catalog.pg_sleep(0.01); END LOOP; END $$");
    };

    dropSessions();
    ASSERT_TRUE(table->FindKey("Bob"));
    EXPECT_EQ(table->FieldByName("Real Name").AsString(), "Adams, Bob");

    table->Edit();
    table->FieldByName("Real Name").SetAsString("Adams, Robert");
    dropSessions();
    expectError(TDBErrorCode::IOError, [&] { table->Post(); }, "connection");
    EXPECT_EQ(table->State(), dsEdit);
    table->Post();
    EXPECT_EQ(table->State(), dsBrowse);
    auto other = openUsers("users");
    ASSERT_TRUE(other->FindKey("Bob"));
    EXPECT_EQ(other->FieldByName("Real Name").AsString(), "Adams, Robert");
}

// A server that takes the connection and never answers: the open fails
// with the connection's error once the URI's connect_timeout has passed.
TEST(PgEngineSilentServer, AServerThatDoesNotAnswerIsAnErrorNotAHang)
{
    // A socket that listens and never reads: the system completes the
    // connection, and nothing ever answers on it.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(fd, 4), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length), 0);
    const std::string uri = "postgresql://127.0.0.1:" + std::to_string(ntohs(address.sin_port))
                            + "/users?connect_timeout=2&sslmode=disable";

    TDatabase silent;
    silent.SetDatabaseName("dbSilent");
    silent.SetDriverName("STANDARD");
    silent.Params().Add("PATH=" + uri);
    silent.Open();
    TTable table;
    table.SetDatabaseName("dbSilent");
    table.SetTableName("users");
    expectError(TDBErrorCode::IOError, [&] { table.Open(); }, "cannot connect to the server");
    ::close(fd);
}
