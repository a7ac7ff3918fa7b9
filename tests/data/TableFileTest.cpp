// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "DataFixture.h"

#include <DBErrors.h>
#include <PasswordCipher.h>
#include <UsersTable.h>

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <tuple>

using namespace gatehold;
using namespace gatehold::testing;
using namespace std::chrono_literals;

namespace {

// Fixture for checks on the table file itself, with two helpers: one drives a table through the
// steps a login takes and hands back the engine's error code, the other builds a users table with
// thousands of rows for the truncation and damage cases.
class TableFileTest : public DataTest {
protected:
    // Opens `file` as the users table and reads every row, as a login would
    // on the way; returns the engine's complaint.
    TDBErrorCode openAndReadFails(const std::string &file)
    {
        // All the steps share one try block because a bad file may get through Open and only fail
        // once rows are counted, walked or searched, and any step that throws ends the attempt
        // with its code.
        try {
            auto table = std::make_unique<TTable>();
            table->SetDatabaseName("dbTest");
            table->SetTableName(file);
            table->SetIndexFieldNames("User Name");
            table->SetFieldDefs(UsersTableDef().Fields);
            table->Open();
            // RecordCount, the walk over every row and the key search each reach rows that Open
            // alone may never read, so damage deep in the file still gets noticed.
            table->RecordCount();
            names(*table);
            table->FindKey("master");
        } catch (const EDBEngineError &e) {
            return e.ErrorCode();
        }
        // Nothing threw, so the case is marked failed here, and IOError is returned so that the
        // caller's comparison with NotATable fails too.
        ADD_FAILURE() << file << " opened and read without an error";
        return TDBErrorCode::IOError;
    }

    // A users table big enough to span many pages.
    void makeLargeUsers(const std::string &file)
    {
        // It starts from an ordinary users table written by the engine, so the header and metadata
        // are sound and only the size differs from the small sample.
        makeUsers(file, SampleUsers());
        RawConnection raw(path(file));
        // BEGIN and COMMIT wrap all 2000 inserts, so they are written in one commit rather than
        // one commit per row.
        raw.exec("BEGIN");
        // The names user0 to user1999 are all distinct and clash with no sample name, so the
        // unique user-name rule never rejects a row; each gets the same two Password bytes and
        // Access 5.
        for (int i = 0; i < 2000; ++i)
            raw.exec("INSERT INTO data (\"User Name\", \"Real Name\", \"Password\", \"Access\")"
                     " VALUES ('user" + std::to_string(i) + "', 'Real Name " + std::to_string(i)
                     + "', x'00ff', 5)");
        raw.exec("COMMIT");
    }
};

// One protection case: the password the table is created with, the passwords offered while it is
// opened, and whether that open must succeed.
struct ProtectionCase {
    const char *what;
    std::string tablePassword;
    // Each string is offered as a separate SessionPassword, and all of them are alive during the
    // open.
    std::vector<std::string> session;
    bool opens;
};

// Each case gets its own protected file, so one case's outcome cannot leak into the next; the
// unprotected file at the end shows that the check is skipped when the table has no password.
TEST_F(TableFileTest, AProtectedTableOpensOnlyWithItsExactPassword)
{
    // The table stores the form EncryptPassword produces, and the matching cases offer that same
    // form; the plain text "secret" is a separate case and must fail.
    const std::string secret = EncryptPassword("secret");
    // The length argument keeps all five bytes, including the zero in the middle, which a C string
    // would end at.
    const std::string zeroes("ab\0cd", 5);
    const ProtectionCase cases[] = {
        {"right password", secret, {secret}, true},
        {"right among others", secret, {"other", secret}, true},
        {"no password", secret, {}, false},
        {"plain text instead of its stored form", secret, {"secret"}, false},
        {"wrong password", secret, {EncryptPassword("Secret")}, false},
        {"zero bytes kept", zeroes, {zeroes}, true},
        {"cut at the zero byte", zeroes, {"ab"}, false},
        {"longer", zeroes, {zeroes + "x"}, false},
        {"empty password", "", {""}, true},
        {"empty password, none given", "", {}, false},
    };
    int n = 0;
    for (const ProtectionCase &c : cases) {
        SCOPED_TRACE(c.what);
        // ++n makes the names protected1.db, protected2.db and so on, one fresh file for each
        // case.
        const std::string file = "protected" + std::to_string(++n) + ".db";
        makeUsers(file, SampleUsers(), c.tablePassword);
        // Even a table made with an empty password counts as protected, which is why the empty
        // password given with no session password must fail.
        EXPECT_TRUE(IsTableProtected(path(file)));
        // The bytes are saved so that a refused open can be shown to write nothing to the file.
        const std::string before = ReadFile(path(file));
        // The vector owns the session passwords until the end of the iteration, so every password
        // of a case is on offer at once and is gone before the next case.
        std::vector<std::unique_ptr<SessionPassword>> keys;
        for (const std::string &p : c.session)
            keys.push_back(std::make_unique<SessionPassword>(TEncipheredPassword(p)));
        if (c.opens) {
            // Five is the number of rows in SampleUsers.
            EXPECT_EQ(openUsers(file)->RecordCount(), 5);
        } else {
            try {
                openUsers(file);
                ADD_FAILURE() << "opened";
            } catch (const EDBEngineError &e) {
                EXPECT_EQ(e.ErrorCode(), TDBErrorCode::InvalidPassword);
            }
            EXPECT_EQ(ReadFile(path(file)), before);
        }
    }
    makeUsers("open.db", SampleUsers());
    EXPECT_FALSE(IsTableProtected(path("open.db")));
    EXPECT_EQ(openUsers("open.db")->RecordCount(), 5); // no password needed
}

// A successful open must not be remembered: once the session password is gone, each later open
// checks again and a wrong password fails.
TEST_F(TableFileTest, ATableOpenedBeforeStillNeedsItsPasswordAgain)
{
    // The zero byte inside the password makes "s", the bytes before it, a real prefix to try
    // later.
    const std::string secret("s\0cret", 6);
    makeUsers("users.db", SampleUsers(), secret);
    {
        // The key lives only inside this block, so the loop below runs without the right password.
        SessionPassword key{TEncipheredPassword(secret)};
        openUsers()->Close();
        EXPECT_EQ(openUsers()->RecordCount(), 5); // again, as a reopening component does
    }
    // The wrong passwords are empty, the part before the zero byte, and the right one with a byte
    // added.
    for (const std::string &other : {std::string(), std::string("s"), secret + "s"}) {
        SessionPassword wrong{TEncipheredPassword(other)};
        EXPECT_THROW(openUsers(), EDBEngineError) << "opened with '" << other << "'";
    }
}

// Every file is refused with NotATable, both by opening and by CheckTable, and neither of them
// changes a byte of the file.
TEST_F(TableFileTest, ForeignDamagedAndTruncatedFilesGiveAnEngineErrorAndStayAsTheyWere)
{
    // Not SQLite at all.
    WriteFile(path("text.db"), "User Name,Password\nmaster,secret\n");
    WriteFile(path("empty.db"), "");
    // SQLite, but another program's.
    {
        RawConnection raw(path("foreign.db"));
        raw.exec("CREATE TABLE data (\"User Name\" TEXT)");
    }
    // Our header, but a data table that breaks a rule a cursor relies on.
    const std::pair<const char *, const char *> broken[] = {
        {"nullable.db", "CREATE TABLE data (\"User Name\" TEXT) STRICT"},
        {"norowid.db", "CREATE TABLE data (\"User Name\" TEXT NOT NULL PRIMARY KEY) STRICT,"
                       " WITHOUT ROWID"},
        {"loose.db", "CREATE TABLE data (\"User Name\" TEXT NOT NULL)"},
    };
    for (const auto &[file, data] : broken) {
        RawConnection raw(path(file));
        raw.exec("PRAGMA application_id = 1196705860");
        raw.exec("PRAGMA user_version = 1");
        raw.exec("CREATE TABLE gatehold_meta (key TEXT PRIMARY KEY NOT NULL, value NOT NULL)");
        raw.exec(data);
    }
    // A later format.
    makeUsers("future.db", SampleUsers());
    // The temporary connection closes at the end of the statement, leaving only user_version
    // raised to 2.
    RawConnection(path("future.db")).exec("PRAGMA user_version = 2");

    makeLargeUsers("truncated.db");
    const std::string whole = ReadFile(path("truncated.db"));
    // Only the first half of the file is kept, so its later pages are missing.
    WriteFile(path("truncated.db"), whole.substr(0, whole.size() / 2));

    makeLargeUsers("damaged.db");
    std::string damaged = ReadFile(path("damaged.db"));
    // Starting at byte 12288 (4096 × 3), the first 64 bytes at each later multiple of 4096 are
    // overwritten, and the header at the start of the file stays readable.
    for (std::size_t i = 4096 * 3; i < damaged.size(); i += 4096) // every page after the first few
        std::fill_n(damaged.begin() + std::ptrdiff_t(i), 64, '\xa5');
    WriteFile(path("damaged.db"), damaged);

    for (const char *file : {"text.db", "empty.db", "foreign.db", "nullable.db", "norowid.db",
                             "loose.db", "future.db", "truncated.db", "damaged.db"}) {
        SCOPED_TRACE(file);
        const std::string before = ReadFile(path(file));
        // Every kind of bad file must come out as NotATable.
        EXPECT_EQ(openAndReadFails(file), TDBErrorCode::NotATable);
        EXPECT_EQ(ReadFile(path(file)), before);
        // CheckTable reports a problem instead of throwing, and the byte check after it shows that
        // it wrote nothing either.
        EXPECT_FALSE(CheckTable(path(file), UsersTableDef()).empty());
        EXPECT_EQ(ReadFile(path(file)), before);
    }
}

// The expected message must contain the `says` text and also the file name.
struct MalformedCase {
    const char *file;
    std::vector<std::string> sql; // run on a new file through plain SQLite
    TDBErrorCode code;
    const char *says; // a part of the message
};

// Opening names what is wrong with a file that is not one of our tables, or
// not a sound one, whichever rule it breaks, and leaves the file as it was.
TEST_F(TableFileTest, OpeningAMalformedFileSaysWhatIsWrongWithIt)
{
    const std::string header[] = {"PRAGMA application_id = 1196705860", "PRAGMA user_version = 1"};
    const std::string meta =
        "CREATE TABLE gatehold_meta (key TEXT PRIMARY KEY NOT NULL, value NOT NULL)";
    const std::string data = "CREATE TABLE data (\"User Name\" TEXT NOT NULL) STRICT";
    const auto ours = [&](std::vector<std::string> more) {
        std::vector<std::string> sql(std::begin(header), std::end(header));
        sql.insert(sql.end(), more.begin(), more.end());
        return sql;
    };
    // The view cases and the Data case give the expected names in a form other than a plain table
    // named exactly data or gatehold_meta, and all of them count as missing; only a protected
    // table with no verifier gets InvalidPassword and not NotATable.
    const MalformedCase cases[] = {
        {"foreign.db", {data, meta}, TDBErrorCode::NotATable, "is not a Gatehold table file"},
        {"future.db",
         {"PRAGMA application_id = 1196705860", "PRAGMA user_version = 2", meta, data},
         TDBErrorCode::NotATable, "has format version 2, which this version"},
        {"nometa.db", ours({data}), TDBErrorCode::NotATable, "its data or metadata is missing"},
        {"nodata.db", ours({meta}), TDBErrorCode::NotATable, "its data or metadata is missing"},
        {"dataview.db",
         ours({meta, "CREATE TABLE rows (\"User Name\" TEXT NOT NULL) STRICT",
               "CREATE VIEW data AS SELECT * FROM rows"}),
         TDBErrorCode::NotATable, "its data or metadata is missing"},
        {"metaview.db", ours({data, "CREATE VIEW gatehold_meta AS SELECT 'k' AS key, 'v' AS value"}),
         TDBErrorCode::NotATable, "its data or metadata is missing"},
        {"othercase.db",
         ours({meta, "CREATE TABLE Data (\"User Name\" TEXT NOT NULL) STRICT"}),
         TDBErrorCode::NotATable, "its data or metadata is missing"},
        {"norowid.db",
         ours({meta, "CREATE TABLE data (\"User Name\" TEXT NOT NULL PRIMARY KEY) STRICT,"
                     " WITHOUT ROWID"}),
         TDBErrorCode::NotATable, "its rows have no row id"},
        {"loose.db", ours({meta, "CREATE TABLE data (\"User Name\" TEXT NOT NULL)"}),
         TDBErrorCode::NotATable, "its fields do not keep to their types"},
        {"nullable.db", ours({meta, "CREATE TABLE data (\"User Name\" TEXT) STRICT"}),
         TDBErrorCode::NotATable, "field 'User Name' allows empty (NULL) values"},
        {"real.db",
         ours({meta, "CREATE TABLE data (\"User Name\" TEXT NOT NULL, Score REAL NOT NULL) STRICT"}),
         TDBErrorCode::NotATable, "field 'Score' has the unknown type 'REAL'"},
        {"reserved.db",
         ours({meta, "CREATE TABLE data (\"User Name\" TEXT NOT NULL, oid INTEGER NOT NULL) STRICT"}),
         TDBErrorCode::NotATable, "field name 'oid' is reserved"},
        {"twokeys.db",
         ours({meta, "CREATE TABLE data (Id INTEGER NOT NULL, \"User Name\" TEXT NOT NULL,"
                     " PRIMARY KEY (Id, \"User Name\")) STRICT"}),
         TDBErrorCode::NotATable, "its key has more than one field"},
        {"badverifier.db",
         ours({meta, data, "INSERT INTO gatehold_meta VALUES ('password-verifier', 'not one')"}),
         TDBErrorCode::NotATable, "its password verifier is unreadable"},
        {"verifiergone.db",
         ours({meta, data, "INSERT INTO gatehold_meta VALUES ('password-protected', '1')"}),
         TDBErrorCode::InvalidPassword, "its password verifier is missing"},
    };
    // One session password is offered for every case, so none of them is refused just because no
    // password was given.
    SessionPassword key{TEncipheredPassword("any")};
    for (const MalformedCase &c : cases) {
        SCOPED_TRACE(c.file);
        {
            // The raw connection closes at the end of this block, before the bytes are read, so
            // the saved copy is the finished file.
            RawConnection raw(path(c.file));
            for (const std::string &sql : c.sql)
                raw.exec(sql);
        }
        const std::string before = ReadFile(path(c.file));
        // No field definitions or index are set, so the open judges only the file's own structure.
        TTable table;
        table.SetDatabaseName("dbTest");
        table.SetTableName(c.file);
        try {
            table.Open();
            ADD_FAILURE() << "opened";
        } catch (const EDBEngineError &e) {
            EXPECT_EQ(e.ErrorCode(), c.code) << e.Message();
            EXPECT_NE(e.Message().find(c.says), std::string::npos) << e.Message();
            EXPECT_NE(e.Message().find(c.file), std::string::npos) << e.Message();
        }
        // A failed open leaves the table inactive and leaves no dataset registered with the
        // fixture's database.
        EXPECT_FALSE(table.Active());
        EXPECT_EQ(database_->DataSetCount(), 0);
        EXPECT_EQ(ReadFile(path(c.file)), before);
    }

    // No file at all, or a directory where the file should be.
    std::filesystem::create_directory(path("directory.db"));
    // A file that does not exist is TableNotFound, while a directory in its place is NotATable.
    const std::tuple<const char *, TDBErrorCode, const char *> places[] = {
        {"missing.db", TDBErrorCode::TableNotFound, "not found"},
        {"directory.db", TDBErrorCode::NotATable, "is not a file"},
    };
    for (const auto &[file, code, says] : places) {
        SCOPED_TRACE(file);
        TTable table;
        table.SetDatabaseName("dbTest");
        table.SetTableName(file);
        try {
            table.Open();
            ADD_FAILURE() << "opened";
        } catch (const EDBEngineError &e) {
            EXPECT_EQ(e.ErrorCode(), code) << e.Message();
            EXPECT_NE(e.Message().find(says), std::string::npos) << e.Message();
        }
    }
    // The failed open of missing.db did not create the file.
    EXPECT_FALSE(std::filesystem::exists(path("missing.db")));
}

TEST_F(TableFileTest, ATableLackingAFieldItsUseNeedsIsRefusedNamingTheField)
{
    TTableDef noPassword = UsersTableDef();
    // This removes the third field, which the expected message names 'Password'.
    noPassword.Fields.erase(noPassword.Fields.begin() + 2);
    CreateTable(path("nopassword.db"), noPassword, std::nullopt, TKdfLimit::Min);
    TTableDef textAccess = UsersTableDef();
    // Field 4 is the one the message calls 'Access', and it is redefined to hold text.
    textAccess.Fields[4].DataType = ftString;
    CreateTable(path("textaccess.db"), textAccess, std::nullopt, TKdfLimit::Min);

    const std::pair<const char *, const char *> cases[] = {
        {"nopassword.db", "lacks the field 'Password'"},
        {"textaccess.db", "field 'Access' holds text, not integer"},
    };
    for (const auto &[file, message] : cases) {
        SCOPED_TRACE(file);
        auto table = std::make_unique<TTable>();
        table->SetDatabaseName("dbTest");
        table->SetTableName(file);
        // The full users definition is what this use needs, so opening checks that the file has
        // each of these fields with the matching type.
        table->SetFieldDefs(UsersTableDef().Fields);
        try {
            table->Open();
            ADD_FAILURE() << "opened";
        } catch (const EDBEngineError &e) {
            EXPECT_EQ(e.ErrorCode(), TDBErrorCode::MissingField);
            EXPECT_NE(e.Message().find(message), std::string::npos) << e.Message();
        }
        EXPECT_FALSE(table->Active());
        EXPECT_EQ(database_->DataSetCount(), 0);
    }
}

// Post waits for another connection's write lock up to the busy timeout, then fails with Busy and
// stays in edit so it can be retried.
TEST_F(TableFileTest, AWriterWaitsForAnotherAndGivesUpAfterTheBusyTimeout)
{
    makeUsers("users.db", SampleUsers());
    auto table = openUsers();
    ASSERT_TRUE(table->FindKey("amy"));
    RawConnection other(path("users.db"));

    // BEGIN IMMEDIATE takes the write lock at once, without waiting for a first write.
    other.exec("BEGIN IMMEDIATE"); // holds the write lock
    // After 300 ms the other thread commits and releases the lock; the Post below only succeeds if
    // the session's busy timeout is longer than that.
    std::thread release([&] {
        std::this_thread::sleep_for(300ms);
        other.exec("COMMIT");
    });
    table->Edit();
    table->FieldByName("Real Name").SetAsString("waited");
    table->Post(); // blocks until the other writer commits
    release.join();
    EXPECT_EQ(openUsers()->FindKey("amy"), true);

    // The 50 ms timeout is set only while impatient opens and is restored at once, yet its Post
    // still gives up, so a table keeps the timeout it opened with.
    const int saved = Session->BusyTimeout();
    Session->SetBusyTimeout(50);
    auto impatient = openUsers();
    Session->SetBusyTimeout(saved);
    ASSERT_TRUE(impatient->FindKey("amy"));
    other.exec("BEGIN IMMEDIATE");
    impatient->Edit();
    impatient->FieldByName("Real Name").SetAsString("gave up");
    try {
        impatient->Post();
        ADD_FAILURE() << "posted while another writer held the lock";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.ErrorCode(), TDBErrorCode::Busy);
    }
    // The failed Post leaves the row in edit with what was typed, and the retry after COMMIT
    // writes it.
    EXPECT_EQ(impatient->State(), dsEdit);
    other.exec("COMMIT");
    impatient->Post();

    auto check = openUsers();
    ASSERT_TRUE(check->FindKey("amy"));
    EXPECT_EQ(check->FieldByName("Real Name").AsString(), "gave up");
}

TEST_F(TableFileTest, CreateRefusesAnExistingFileAndBadDefinitions)
{
    // A file that is not a table at all must still be kept as it is, not overwritten.
    WriteFile(path("taken.db"), "keep me");
    try {
        CreateTable(path("taken.db"), UsersTableDef(), std::nullopt, TKdfLimit::Min);
        FAIL() << "overwrote";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.ErrorCode(), TDBErrorCode::TableExists);
    }
    EXPECT_EQ(ReadFile(path("taken.db")), "keep me");

    const auto withFields = [](std::vector<TFieldDef> fields, std::vector<TIndexDef> indexes = {}) {
        return TTableDef{std::move(fields), std::move(indexes)};
    };
    // "Name" and "NAME" count as the same name, and the index "a;b" names a field b that the
    // definition does not have.
    const std::pair<const char *, TTableDef> bad[] = {
        {"no fields", withFields({})},
        {"same name twice", withFields({{"Name", ftString}, {"NAME", ftString}})},
        {"reserved name", withFields({{"rowid", ftInteger}})},
        {"two counters", withFields({{"a", ftAutoInc}, {"b", ftAutoInc}})},
        {"index on nothing", withFields({{"a", ftString}}, {{"a;b", false}})},
    };
    for (const auto &[what, definition] : bad) {
        SCOPED_TRACE(what);
        // A bad definition is an EDatabaseError, not an engine error, and no file is left behind.
        EXPECT_THROW(CreateTable(path("bad.db"), definition, std::nullopt, TKdfLimit::Min),
                     EDatabaseError);
        EXPECT_FALSE(std::filesystem::exists(path("bad.db")));
    }
    // A path in a directory that does not exist fails inside the engine, and this call leaves out
    // the cost limit.
    EXPECT_THROW(CreateTable(path("no/such/dir.db"), UsersTableDef(), std::nullopt),
                 EDBEngineError);
}

TEST_F(TableFileTest, TheFileItselfRefusesValuesOfAnotherType)
{
    // Rows are ordered by their stored values; a fraction, or text where
    // bytes belong, would break the order a cursor walks, so the file's
    // fields take nothing but their own type, whoever writes.
    const std::pair<const char *, const char *> writes[] = {
        {"bytes in a text field",
         "UPDATE data SET \"User Name\" = CAST('carl' AS BLOB) WHERE \"User Name\" = 'carl'"},
        {"text in a bytes field", "UPDATE data SET Password = 'x' WHERE \"User Name\" = 'carl'"},
        {"a fraction in an integer field", "UPDATE data SET Access = 3.5 WHERE \"User Name\" = 'carl'"},
        {"bytes in an integer field", "UPDATE data SET Access = x'01' WHERE \"User Name\" = 'amy'"},
    };
    makeUsers("users.db", SampleUsers());
    // A plain sqlite3 connection goes around the engine entirely, so the refusals below come from
    // the file's own schema.
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path("users.db").c_str(), &db), SQLITE_OK);
    // Extended result codes are needed, because the check asks for SQLITE_CONSTRAINT_DATATYPE and
    // not just SQLITE_CONSTRAINT.
    sqlite3_extended_result_codes(db, 1);
    for (const auto &[what, sql] : writes) {
        SCOPED_TRACE(what);
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_CONSTRAINT_DATATYPE);
    }
    sqlite3_close(db);
    auto table = openUsers("users.db", "Access;User Name");
    // The order by Access and then user name is the sample's own, which shows that none of the
    // writes changed a row.
    EXPECT_EQ(names(*table), (std::vector<std::string>{"master", "Bob", "amy", "carl", "zed"}));
}

TEST_F(TableFileTest, ANewRowThatIsGoneAtOnceLeavesTheCursorOnTheFirstRow)
{
    // The trigger deletes each inserted row at once, so the engine cannot find its new row after
    // Post.
    makeUsers("users.db", SampleUsers());
    // Another program's rule removes what is added.
    RawConnection(path("users.db"))
        .exec("CREATE TRIGGER vanish AFTER INSERT ON data"
              " BEGIN DELETE FROM data WHERE rowid = new.rowid; END");
    auto table = openUsers();
    table->Insert();
    table->FieldByName("User Name").SetAsString("ghost");
    table->Post();
    EXPECT_EQ(table->State(), dsBrowse);
    EXPECT_FALSE(table->IsEmpty());
    EXPECT_FALSE(table->Eof());
    // With the new row gone, the cursor goes to the first row by user name, which is "Bob", since
    // upper-case letters sort before lower-case ones.
    EXPECT_EQ(table->FieldByName("User Name").AsString(), "Bob");
    table->Next();
    EXPECT_EQ(table->FieldByName("User Name").AsString(), "amy");
}

TEST_F(TableFileTest, CheckFindsMissingIndexesAndPassesASoundTable)
{
    makeLargeUsers("users.db");
    EXPECT_EQ(CheckTable(path("users.db"), UsersTableDef()), std::vector<std::string>{});

    TTableDef fewer = UsersTableDef();
    // Both indexes are non-unique and the Access;User Name index is left out, so two problems are
    // expected, in this order.
    fewer.Indexes = {{"User Name", false}, {"Real Name", false}};
    CreateTable(path("fewer.db"), fewer, std::nullopt, TKdfLimit::Min);
    EXPECT_EQ(CheckTable(path("fewer.db"), UsersTableDef()),
              (std::vector<std::string>{"lacks a unique index on 'User Name'",
                                        "lacks an index on 'Access;User Name'"}));

    // A missing file makes CheckTable throw, not return a list of problems.
    EXPECT_THROW(CheckTable(path("missing.db"), UsersTableDef()), EDBEngineError);
}

} // namespace
