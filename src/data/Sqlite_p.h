#pragma once

#include "SqlText_p.h"

// Thin RAII over SQLite's C API, and the parts of the table-file format that
// opening, creating and checking share.

#include "DBErrors.h"
#include "FieldDefs.h"

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace gatehold::sqlite {

// The file format: SQLite's header carries our application id ("GTHD") and
// format version; the rows live in "data", our own facts in "gatehold_meta".
constexpr std::int32_t kApplicationId = 0x47544844;
constexpr int kFormatVersion = 1;
constexpr const char *kDataTable = "data";
constexpr const char *kMetaTable = "gatehold_meta";
constexpr const char *kVerifierKey = "password-verifier";

[[noreturn]] void Raise(TDBErrorCode code, const std::string &message);
// Turns a failed SQLite call into the matching EDBEngineError.
[[noreturn]] void RaiseSqlite(sqlite3 *db, int rc, const std::string &fileName);

// Identifiers come from the file's own schema or a table definition;
// values are always bound.
using engine::QuoteIdent;
bool IsReservedName(std::string_view name); // names SQLite keeps for the row id

class Connection {
public:
    // Waits up to `busyTimeoutMs` for another process that holds the file.
    Connection(const std::string &fileName, int flags, int busyTimeoutMs);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    sqlite3 *get() const noexcept { return db_; }
    const std::string &fileName() const noexcept { return fileName_; }
    void exec(const char *sql);
    [[noreturn]] void raise(int rc) const { RaiseSqlite(db_, rc, fileName_); }

private:
    sqlite3 *db_ = nullptr;
    std::string fileName_;
};

class Statement {
public:
    Statement(const Connection &connection, const std::string &sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    sqlite3_stmt *get() const noexcept { return stmt_; }
    // Binds from 1 on, in call order; the bytes are copied.
    void bindText(std::string_view text);
    void bindBlob(std::string_view bytes);
    void bindNull();
    void bindInt(std::int64_t value);
    void bindReal(double value);
    // true: a row is there; false: done. Errors raise.
    bool step();
    // Ready for the next use, keeping nothing locked and no value bound.
    void reset() noexcept;

    std::int64_t columnInt(int i) const { return sqlite3_column_int64(stmt_, i); }
    std::string columnBytes(int i) const;

private:
    const Connection &connection_;
    sqlite3_stmt *stmt_ = nullptr;
    int next_ = 1;
};

// Resets the statement when the scope ends, however it ends.
class ResetGuard {
public:
    explicit ResetGuard(Statement &statement) noexcept : statement_(statement) {}
    ~ResetGuard() { statement_.reset(); }
    ResetGuard(const ResetGuard &) = delete;
    ResetGuard &operator=(const ResetGuard &) = delete;

private:
    Statement &statement_;
};

struct FileLayout {
    std::vector<TFieldDef> fields;
    std::string verifier; // empty for a table without a password
    std::map<std::string, std::string> settings; // the other keys of gatehold_meta
};

// Checks that the connection holds one of our tables and reads its fields and
// verifier; raises NotATable (naming what is wrong) otherwise.
FileLayout ReadLayout(const Connection &connection);

// The fields of each index on the data table, with its uniqueness.
std::vector<TIndexDef> ReadIndexes(const Connection &connection);

// The side table of that layout in the file of `owner`, whose transactions
// its writes join.
std::unique_ptr<engine::SideTable> MakeSideTable(Connection &connection, engine::Table &owner,
                                                 engine::SideTableDef definition);

} // namespace gatehold::sqlite
