// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// Making a table file, whole or not at all, and checking one without
// changing it.

#include "sqlite/SqliteTableFile_p.h"

#include "FieldDefs_p.h"
#include "Session.h"
#include "Strings.h"
#include "TableRules_p.h"
#include "Verifier_p.h"
#include "sqlite/SqliteDriver_p.h"
#include "sqlite/SqliteLayout_p.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace gatehold {

using namespace sqlite;

namespace {

std::string fieldSql(const TFieldDef &field)
{
    const std::string name = QuoteIdent(field.Name);
    switch (field.DataType) {
    case ftString: return name + " TEXT NOT NULL DEFAULT ''";
    case ftBlob: return name + " BLOB NOT NULL DEFAULT x''";
    case ftInteger: return name + " INTEGER NOT NULL DEFAULT " + std::to_string(field.Default);
    case ftAutoInc: return name + " INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL";
    }
    return name;
}

std::string indexSql(const TIndexDef &index, int number)
{
    std::string columns;
    for (const std::string &field : data::SplitFieldNames(index.Fields))
        columns += (columns.empty() ? "" : ", ") + QuoteIdent(field);
    return std::string("CREATE ") + (index.Unique ? "UNIQUE " : "") + "INDEX \"data_index_"
           + std::to_string(number) + "\" ON data (" + columns + ")";
}

void buildTable(Connection &c, const TTableDef &def, const std::string &verifier)
{
    std::string create = "CREATE TABLE data (";
    for (std::size_t i = 0; i < def.Fields.size(); ++i)
        create += (i ? ", " : "") + fieldSql(def.Fields[i]);
    // STRICT: a field holds only its own type, whoever writes, so the order
    // of rows is the order of values as they read.
    create += ") STRICT";

    c.exec("BEGIN");
    c.exec(("PRAGMA application_id = " + std::to_string(kApplicationId)).c_str());
    c.exec(("PRAGMA user_version = " + std::to_string(kFormatVersion)).c_str());
    c.exec("CREATE TABLE gatehold_meta (key TEXT PRIMARY KEY NOT NULL, value NOT NULL)");
    c.exec(create.c_str());
    int number = 0;
    for (const TIndexDef &index : def.Indexes)
        c.exec(indexSql(index, ++number).c_str());
    if (!verifier.empty()) {
        Statement insert(c, "INSERT INTO gatehold_meta (key, value) VALUES (?, ?)");
        insert.bindText(kVerifierKey);
        insert.bindText(verifier);
        insert.step();
        Statement mark(c, "INSERT INTO gatehold_meta (key, value) VALUES (?, '1')");
        mark.bindText(engine::kProtectedMarkKey);
        mark.step();
    }
    c.exec("COMMIT");
}

// A name beside `fileName` that no one else has: ".NAME-partial-XXXXXX.db".
// Hidden, and still a table file name, so that `fill` can open it as one.
std::string makePartialFile(const std::string &fileName, unsigned fileMode)
{
    const std::filesystem::path target(fileName);
    std::string pattern = (target.parent_path() / ("." + target.filename().string()
                                                     + "-partial-XXXXXX.db"))
                              .string();
    const int fd = ::mkstemps(pattern.data(), 3);
    if (fd < 0) {
        const int error = errno;
        throw EDBEngineError(error == ENOENT ? TDBErrorCode::TableNotFound : TDBErrorCode::IOError,
                             "Cannot create table '" + fileName + "': " + std::strerror(error));
    }
    // Set before SQLite opens it: SQLite gives its journal and WAL files the
    // mode of the database file, so they are as private as the table. The
    // mode asked for is kept exactly, whatever the umask.
    if (::fchmod(fd, mode_t(fileMode & 07777)) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(pattern.c_str());
        throw EDBEngineError(TDBErrorCode::IOError,
                             "Cannot create table '" + fileName + "': " + std::strerror(error));
    }
    ::close(fd);
    return pattern;
}

void removeTableFiles(const std::string &fileName) noexcept
{
    std::error_code ignored;
    std::filesystem::remove(fileName + "-journal", ignored);
    std::filesystem::remove(fileName, ignored);
}

[[noreturn]] void refuseExisting(const std::string &fileName, int error)
{
    throw EDBEngineError(error == EEXIST ? TDBErrorCode::TableExists : TDBErrorCode::IOError,
                         "Cannot create table '" + fileName + "': " + std::strerror(error));
}

// Puts the complete file in place, never over an existing one, and makes the
// new name last through a power cut.
void moveIntoPlace(const std::string &built, const std::string &fileName)
{
    if (::renameat2(AT_FDCWD, built.c_str(), AT_FDCWD, fileName.c_str(), RENAME_NOREPLACE) != 0) {
        // Some file systems cannot rename without replacing; a hard link
        // cannot replace either.
        if (errno != EINVAL && errno != ENOSYS)
            refuseExisting(fileName, errno);
        if (::link(built.c_str(), fileName.c_str()) != 0)
            refuseExisting(fileName, errno);
        ::unlink(built.c_str());
    }
    const std::filesystem::path directory = std::filesystem::path(fileName).parent_path();
    const int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

namespace engine {

void CreateTableFile(const std::string &fileName, const TTableDef &definition,
                     const std::string &verifier, const std::function<void(Table &)> &fill,
                     unsigned fileMode)
{
    CheckDefinition(fileName, definition);
    // Found out before the costly verifier is made; the move into place
    // still refuses a file that appears meanwhile.
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::symlink_status(fileName, error)))
        refuseExisting(fileName, EEXIST);
    const std::string built = makePartialFile(fileName, fileMode);
    try {
        {
            Connection c(built, SQLITE_OPEN_READWRITE, Session->BusyTimeout());
            buildTable(c, definition, verifier);
        }
        if (fill) {
            OpenOptions options;
            options.busyTimeoutMs = Session->BusyTimeout();
            options.verified = true; // made here a moment ago
            fill(*OpenTable(built, options));
        }
        moveIntoPlace(built, fileName);
    } catch (...) {
        removeTableFiles(built);
        throw;
    }
}

} // namespace engine

namespace {

bool canWrite(const std::string &fileName)
{
    const std::filesystem::path directory = std::filesystem::path(fileName).parent_path();
    return ::access(fileName.c_str(), W_OK) == 0
           && ::access(directory.empty() ? "." : directory.c_str(), W_OK) == 0;
}

// Runs `look` on the file opened read-only, as looking at a file never
// changes it, with one exception: a write that was interrupted must be
// rolled back before anything can be read, and a writable file is opened
// for writing so that SQLite does so. On a file that cannot be written
// that raises RollbackPending.
template <class Look>
auto lookAt(const std::string &fileName, Look look)
{
    std::error_code error;
    if (!std::filesystem::exists(fileName, error))
        throw EDBEngineError(TDBErrorCode::TableNotFound, "Table '" + fileName + "' not found");
    if (!std::filesystem::is_regular_file(fileName, error))
        throw EDBEngineError(TDBErrorCode::NotATable, "Table '" + fileName + "' is not a file");
    try {
        Connection c(fileName, SQLITE_OPEN_READONLY, Session->BusyTimeout());
        return look(c);
    } catch (const EDBEngineError &e) {
        if (e.ErrorCode() != TDBErrorCode::RollbackPending || !canWrite(fileName))
            throw;
    }
    Connection c(fileName, SQLITE_OPEN_READWRITE, Session->BusyTimeout());
    return look(c);
}

// At most this many rows are named for each kind of damage.
constexpr int kRowsNamed = 10;

void checkValues(const Connection &c, const std::vector<TFieldDef> &fields, const TTableDef &needs,
                 std::vector<std::string> &problems)
{
    // Rows are named by their row id, which a users table shows as UserId.
    const auto report = [&](Statement &s, const std::string &problem, bool showValue) {
        int rows = 0;
        while (s.step()) {
            if (++rows > kRowsNamed) {
                problems.push_back("more rows where " + problem);
                return;
            }
            problems.push_back("row " + std::to_string(s.columnInt(0)) + ": " + problem
                               + (showValue ? ": " + std::to_string(s.columnInt(1)) : ""));
        }
    };
    for (const TFieldDef &need : needs.Fields) {
        const int index = data::FindFieldDef(fields, need.Name);
        if (index < 0)
            continue;
        const std::string name = QuoteIdent(fields[std::size_t(index)].Name);
        // SQLite takes "IS NULL" on a NOT NULL field for false; typeof() sees
        // what is there.
        Statement empty(c, "SELECT rowid FROM data WHERE typeof(" + name + ") = 'null'"
                           " ORDER BY rowid");
        report(empty, data::EmptyValueProblem(need), false);
        if (data::HasRange(need) && fields[std::size_t(index)].DataType == ftInteger) {
            Statement outside(c, "SELECT rowid, " + name + " FROM data WHERE " + name + " < ? OR "
                                     + name + " > ? ORDER BY rowid");
            outside.bindInt(need.Min);
            outside.bindInt(need.Max);
            report(outside, data::OutOfRangeProblem(need), true);
        }
    }
}

std::vector<std::string> checkOpen(const Connection &c, const TTableDef &needs)
{
    std::vector<std::string> problems;
    FileLayout layout;
    std::vector<TIndexDef> indexes;
    try {
        Statement integrity(c, "PRAGMA integrity_check(20)");
        while (integrity.step()) {
            const std::string line = integrity.columnBytes(0);
            // Empty values are named below, row by row.
            if (line != "ok" && !line.starts_with("NULL value in "))
                problems.push_back("damaged: " + line);
        }
        if (!problems.empty())
            return problems;
        layout = ReadLayout(c);
        if (layout.markedProtected && layout.verifier.empty())
            problems.push_back(engine::kVerifierMissingProblem);
        indexes = ReadIndexes(c);
        checkValues(c, layout.fields, needs, problems);
    } catch (const EDBEngineError &e) {
        if (e.ErrorCode() == TDBErrorCode::RollbackPending)
            throw;
        problems.push_back(e.Message());
        return problems;
    }

    for (const TFieldDef &need : needs.Fields)
        if (std::string problem = data::FieldProblem(layout.fields, need); !problem.empty())
            problems.push_back(std::move(problem));
    for (const TIndexDef &need : needs.Indexes) {
        bool found = false;
        for (const TIndexDef &index : indexes)
            found = found || (SameText(index.Fields, need.Fields) && (index.Unique || !need.Unique));
        if (!found)
            problems.push_back(std::string("lacks ") + (need.Unique ? "a unique" : "an")
                               + " index on '" + need.Fields + "'");
    }
    return problems;
}

} // namespace

namespace engine {

std::vector<std::string> CheckTableFile(const std::string &fileName, const TTableDef &needs)
{
    try {
        return lookAt(fileName, [&](const Connection &c) { return checkOpen(c, needs); });
    } catch (const EDBEngineError &e) {
        if (e.ErrorCode() != TDBErrorCode::RollbackPending)
            throw;
        return {e.Message()};
    }
}

bool IsTableFileProtected(const std::string &fileName)
{
    // A table marked protected is one still, its verifier gone or not: it
    // opens for nobody, and the tool asks for a password as for any other.
    return lookAt(fileName, [](const Connection &c) {
        const FileLayout layout = ReadLayout(c);
        return !layout.verifier.empty() || layout.markedProtected;
    });
}

} // namespace engine

} // namespace gatehold
