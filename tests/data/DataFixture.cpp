// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "DataFixture.h"

#include "SharedPgServer.h"

#include <UsersTable.h>

#include <QFile>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <fstream>
#include <iterator>

namespace gatehold::testing {

// Built once on first call and shared by every test. Bob's password is made with an explicit
// length of 4 so it keeps its inner NUL and the 0xFF byte, and carl's password is empty; both are
// edge cases for storing and copying the Password field.
const std::vector<UserRow> &SampleUsers()
{
    static const std::vector<UserRow> users = {
        {"master", "Master", 0, "master"},
        {"amy", "Pond, Amy", 3, "pw-amy"},
        {"Bob", "Adams, Bob", 3, std::string("b\0b\xff", 4)},
        {"carl", "Zimmer, Carl", 9, ""},
        {"zed", "Brown, Zed", 10, "zz"},
    };
    return users;
}

const std::vector<OrderCase> &SampleOrders()
{
    // Each case pairs an index field list with the user names in the order that index yields. For
    // example, "Access;User Name" gives master (0), then Bob and amy (3, with 'B' 0x42 before 'a'
    // 0x61), then carl (9) and zed (10). The empty list gives the order of SampleUsers.
    static const std::vector<OrderCase> orders = {
        {"User Name", {"Bob", "amy", "carl", "master", "zed"}}, // bytewise: upper case first
        {"Real Name", {"Bob", "zed", "master", "amy", "carl"}},
        {"Access;User Name", {"master", "Bob", "amy", "carl", "zed"}},
        {"", {"master", "amy", "Bob", "carl", "zed"}}, // no index: insertion order
    };
    return orders;
}

void DataTest::SetUp()
{
    // Every fixture first connects to its temporary directory. EngineTest::SetUp may then
    // reconnect to a server database.
    ASSERT_TRUE(dir_.isValid());
    connect(dir_.path().toStdString());
}

// Assigning database_ destroys any earlier TDatabase. openUsers reaches the database only through
// the name "dbTest", so that name and this one must match.
void DataTest::connect(const std::string &location)
{
    location_ = location;
    database_ = std::make_unique<TDatabase>();
    database_->SetDatabaseName("dbTest");
    database_->SetDriverName("STANDARD");
    database_->Params().Add("PATH=" + location);
    database_->Open();
}

bool DataTest::onServer() const
{
    // Any location without one of these URI schemes is taken as a directory of table files.
    return location_.starts_with("postgresql://") || location_.starts_with("postgres://");
}

void DataTest::TearDown()
{
    // Closes the database before the fixture is destroyed, so the temporary directory outlives the
    // connection.
    database_.reset();
}

std::string DataTest::path(const std::string &file) const
{
    return dir_.path().toStdString() + "/" + file;
}

void DataTest::makeUsers(const std::string &file, const std::vector<UserRow> &rows,
                         const std::optional<std::string> &password)
{
    // On the server the table is named by the bare file string. On the file engine it is named by
    // the full path inside the temporary directory.
    CreateTable(onServer() ? TTableLocation{location_, file} : TableFileLocation(path(file)),
                UsersTableDef(),
                password ? std::optional(TEncipheredPassword(*password)) : std::nullopt,
                TKdfLimit::Min);
    // Declared before the table, so the key is destroyed only after the table has closed.
    std::optional<SessionPassword> key;
    if (password)
        key.emplace(TEncipheredPassword(*password));
    auto table = openUsers(file);
    for (const UserRow &row : rows) {
        table->Insert();
        table->FieldByName("User Name").SetAsString(row.name);
        table->FieldByName("Real Name").SetAsString(row.realName);
        table->FieldByName("Access").SetAsInteger(row.access);
        table->FieldByName("Password").SetAsString(row.password);
        table->Post();
    }
}

namespace {

// Another session on the server.
void execOnServer(const std::string &uri, const std::string &sql)
{
    // Uses a second connection, separate from the fixture's own database session.
    PGconn *conn = PQconnectdb(uri.c_str());
    ASSERT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
    PGresult *result = PQexec(conn, sql.c_str());
    EXPECT_EQ(PQresultStatus(result), PGRES_COMMAND_OK) << sql << ": " << PQerrorMessage(conn);
    PQclear(result);
    PQfinish(conn);
}

std::string replaced(std::string text, const std::string &from, const std::string &to)
{
    // The search resumes past the inserted text, so a replacement that contains the search text is
    // not replaced again. For example, replaced("a\"b", "\"", "\"\"") gives a""b.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at))
        text.replace(at, from.size(), to), at += to.size();
    return text;
}

} // namespace

void DataTest::execElsewhere(const std::string &file, const std::string &sql)
{
    // On the server, {table} becomes the file name as a quoted identifier, so users.db becomes
    // "users.db". Inside a SQLite file, the table is always named data.
    if (onServer())
        execOnServer(location_,
                     replaced(sql, "{table}", "\"" + replaced(file, "\"", "\"\"") + "\""));
    else
        RawConnection(path(file)).exec(replaced(sql, "{table}", "data"));
}

std::string DataTest::rawContents(const std::string &file)
{
    std::string bytes;
    if (!onServer()) {
        // Sidecar files are read as well, because recent writes may still sit in the journal or
        // WAL rather than the main file.
        for (const char *suffix : {"", "-wal", "-journal", "-shm"})
            if (QFile::exists(QString::fromStdString(path(file) + suffix)))
                bytes += ReadFile(path(file) + suffix);
        return bytes;
    }
    PGconn *conn = PQconnectdb(location_.c_str());
    EXPECT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
    const auto rows = [&](const std::string &sql) {
        std::vector<std::string> values;
        PGresult *result = PQexec(conn, sql.c_str());
        EXPECT_EQ(PQresultStatus(result), PGRES_TUPLES_OK) << sql << ": " << PQerrorMessage(conn);
        for (int i = 0; i < PQntuples(result); ++i)
            values.emplace_back(PQgetvalue(result, i, 0), PQgetlength(result, i, 0));
        PQclear(result);
        return values;
    };
    // quote_ident lets names with dots or capitals, such as users.db, be placed straight into
    // FROM.
    for (const std::string &table :
         rows("SELECT quote_ident(tablename) FROM pg_tables WHERE schemaname = 'public'"))
        for (const std::string &row : rows("SELECT t::text FROM " + table + " t"))
            bytes += row + '\n';
    PQfinish(conn);
    return bytes;
}

void DataTest::writeNull(const std::string &file, const std::string &field,
                         const std::string &type, const std::string &where)
{
    if (!onServer()) {
        // The file engine holds the NOT NULL rule in the schema text, so WriteNull edits that text
        // around the update.
        WriteNull(path(file), field, type, where);
        return;
    }
    // The rule cannot come back while the table holds the empty values.
    execElsewhere(file, "ALTER TABLE {table} ALTER COLUMN \"" + field + "\" DROP NOT NULL");
    execElsewhere(file, "UPDATE {table} SET \"" + field + "\" = NULL WHERE " + where);
}

std::unique_ptr<TTable> DataTest::openUsers(const std::string &file, const std::string &index)
{
    // An empty index leaves the table in insertion order, as SampleOrders expects.
    auto table = std::make_unique<TTable>();
    table->SetDatabaseName("dbTest");
    table->SetTableName(file);
    table->SetTableType(ttParadox);
    table->SetIndexFieldNames(index);
    table->Open();
    return table;
}

std::vector<std::string> DataTest::names(TTable &table)
{
    std::vector<std::string> result;
    for (table.First(); !table.Eof(); table.Next())
        result.push_back(table.FieldByName("User Name").AsString());
    return result;
}

std::vector<std::string> DataTest::namesBackwards(TTable &table)
{
    std::vector<std::string> result;
    // Walks from the last row back to the first, to check that Prior and Bof agree with the
    // forward order.
    for (table.Last(); !table.Bof(); table.Prior())
        result.push_back(table.FieldByName("User Name").AsString());
    return result;
}

void EngineTest::SetUp()
{
    DataTest::SetUp();
    // The temporary directory stays valid after this reconnect, so a server test can still place
    // tables in files.
    if (GetParam() == Engine::Server)
        connect(SharedPgServer().CreateDatabase());
}

std::string EngineTest::tableName(const std::string &file) const
{
    // A server table is named "uri#file". A file table is named by the path that TableFileName
    // gives.
    return onServer() ? location_ + "#" + file : TableFileName(location_, file);
}

std::string EngineName(const ::testing::TestParamInfo<Engine> &info)
{
    return info.param == Engine::File ? "File" : "Server";
}

RawConnection::RawConnection(const std::string &fileName)
{
    // A failed open is recorded but does not stop the test. The destructor still closes the
    // handle.
    EXPECT_EQ(sqlite3_open(fileName.c_str(), &db_), SQLITE_OK);
}

RawConnection::~RawConnection()
{
    sqlite3_close(db_);
}

void RawConnection::exec(const std::string &sql)
{
    char *error = nullptr;
    // sqlite3_exec sets error only on failure, and sqlite3_free accepts null, so the free is right
    // in both cases.
    EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << sql << ": " << (error ? error : "");
    sqlite3_free(error);
}

namespace {

// Rewrites the data table's definition; the version bump makes every
// connection read it again.
void rewriteSchema(const std::string &fileName, const std::string &from, const std::string &to)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(fileName.c_str(), &db), SQLITE_OK);
    sqlite3_stmt *version = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA schema_version", -1, &version, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(version), SQLITE_ROW);
    // For example, a version of 7 is written back as 8 after the edit.
    const auto next = sqlite3_column_int64(version, 0) + 1;
    sqlite3_finalize(version);
    sqlite3_stmt *update = nullptr;
    // Without writable_schema, SQLite refuses updates to sqlite_schema.
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA writable_schema = ON", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_prepare_v2(db, "UPDATE sqlite_schema SET sql = replace(sql, ?, ?)"
                                     " WHERE type = 'table' AND name = 'data'",
                                 -1, &update, nullptr),
              SQLITE_OK);
    sqlite3_bind_text(update, 1, from.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(update, 2, to.c_str(), -1, SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(update), SQLITE_DONE);
    // Exactly one row is expected: the definition of the data table. A from string missing from
    // that text changes nothing, and this check reports it.
    EXPECT_EQ(sqlite3_changes(db), 1) << "no '" << from << "' in the definition";
    sqlite3_finalize(update);
    EXPECT_EQ(sqlite3_exec(db, ("PRAGMA schema_version = " + std::to_string(next)).c_str(),
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

} // namespace

void WriteNull(const std::string &fileName, const std::string &field, const std::string &type,
               const std::string &where)
{
    // For field Password and type BLOB, this turns "Password" BLOB NOT NULL into "Password" BLOB
    // and back again. Rows already stored are not checked against the restored rule, so the NULL
    // remains.
    const std::string strict = "\"" + field + "\" " + type + " NOT NULL";
    const std::string loose = "\"" + field + "\" " + type;
    rewriteSchema(fileName, strict, loose);
    RawConnection(fileName).exec("UPDATE data SET \"" + field + "\" = NULL WHERE " + where);
    rewriteSchema(fileName, loose, strict);
}

std::string ReadFile(const std::string &fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    // A file that cannot be opened yields an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string &fileName, const std::string &bytes)
{
    // Truncates first, so bytes left from a longer earlier file do not remain.
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

} // namespace gatehold::testing
