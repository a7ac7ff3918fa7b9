// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

#include <Database.h>
#include <Session.h>
#include <SessionPassword.h>
#include <Table.h>
#include <TableFile.h>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace gatehold::testing {

struct UserRow {
    std::string name;
    std::string realName;
    int access;
    std::string password;
};

// Five users whose three orders all differ: by name (bytewise: "Bob" before
// "amy"), by real name, and by access level then name.
const std::vector<UserRow> &SampleUsers();

struct OrderCase {
    std::string index;
    std::vector<std::string> expected; // "User Name" from first to last
};

// The orders of SampleUsers() by each index, and with none (insertion order).
const std::vector<OrderCase> &SampleOrders();

// A session password for the life of the object.
using SessionPassword = TSessionPassword;

// A temporary directory, connected as the database "dbTest"; or, for a
// fixture that connects it elsewhere, a server's database.
class DataTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Connects "dbTest" to `location` (its PATH), a directory or a server's URI.
    void connect(const std::string &location);
    bool onServer() const;

    std::string path(const std::string &file) const;
    // Creates a users table holding `rows` through the public API.
    void makeUsers(const std::string &file, const std::vector<UserRow> &rows,
                   const std::optional<std::string> &password = std::nullopt);
    std::unique_ptr<TTable> openUsers(const std::string &file = "users.db",
                                      const std::string &index = "User Name");
    // Runs `sql` on the table as another program would, through the file or
    // the server; "{table}" in it names the table.
    void execElsewhere(const std::string &file, const std::string &sql);
    // Every byte that the table keeps: its file (and the file's journals),
    // or, on the server, every row of every table in its database as text
    // (bytes in hex, as PostgreSQL writes them).
    std::string rawContents(const std::string &file);
    // WriteNull on the file or the server table.
    void writeNull(const std::string &file, const std::string &field, const std::string &type,
                   const std::string &where);
    // "User Name" of every row from First to Eof.
    static std::vector<std::string> names(TTable &table);
    // The same, walking back from Last to Bof.
    static std::vector<std::string> namesBackwards(TTable &table);

    QTemporaryDir dir_;
    std::string location_;
    std::unique_ptr<TDatabase> database_;
};

// The engines a case runs on: a table file, a server table.
enum class Engine { File, Server };

// DataTest on the engine of the parameter: "dbTest" names the temporary
// directory, or a new database of the test program's PostgreSQL server.
class EngineTest : public DataTest, public ::testing::WithParamInterface<Engine> {
protected:
    void SetUp() override;
    // What messages and FileName() call a table of "dbTest".
    std::string tableName(const std::string &file) const;
};

// "File", "Server": the last part of a case's name.
std::string EngineName(const ::testing::TestParamInfo<Engine> &info);

// A second writer, as another process would be: plain SQLite on the file.
class RawConnection {
public:
    explicit RawConnection(const std::string &fileName);
    ~RawConnection();
    RawConnection(const RawConnection &) = delete;
    RawConnection &operator=(const RawConnection &) = delete;
    void exec(const std::string &sql);

private:
    ::sqlite3 *db_ = nullptr;
};

// Writes an empty value (NULL) into a field of our files, which never holds
// one, as a damaged or hostile file may: the field's NOT NULL rule is lifted,
// the rows matching `where` are written, and the rule is put back. `type` is
// the field's declared type ("TEXT", "BLOB", "INTEGER").
void WriteNull(const std::string &fileName, const std::string &field, const std::string &type,
               const std::string &where);

std::string ReadFile(const std::string &fileName);
void WriteFile(const std::string &fileName, const std::string &bytes);

} // namespace gatehold::testing
