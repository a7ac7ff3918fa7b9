// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// Thin RAII over SQLite's C API: a connection, its statements, and SQLite's
// errors as the engine's.

#include "DBErrors.h"
#include "SqlText_p.h"

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace gatehold::sqlite {

[[noreturn]] void Raise(TDBErrorCode code, const std::string &message);
// Turns a failed SQLite call into the matching EDBEngineError.
[[noreturn]] void RaiseSqlite(sqlite3 *db, int rc, const std::string &fileName);

// Identifiers come from the file's own schema or a table definition;
// values are always bound.
using engine::QuoteIdent;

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
    // How long a statement lives: Kept (cached, run again and again) or
    // Once (run once and finalized), which SQLite may place more cheaply.
    enum Use { Kept, Once };

    Statement(const Connection &connection, const std::string &sql, Use use = Kept);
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

} // namespace gatehold::sqlite
