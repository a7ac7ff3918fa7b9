// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "sqlite/SqliteConnection_p.h"

namespace gatehold::sqlite {

void Raise(TDBErrorCode code, const std::string &message)
{
    throw EDBEngineError(code, message);
}

void RaiseSqlite(sqlite3 *db, int rc, const std::string &fileName)
{
    const std::string detail = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    const std::string where = "Table '" + fileName + "'";
    // The extended code tells a duplicate key from the table's other rules;
    // both are the row being refused, never an I/O error.
    switch (rc) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_ROWID:
        Raise(TDBErrorCode::KeyViolation,
              "Key violation in table '" + fileName + "': " + detail);
    case SQLITE_READONLY_ROLLBACK:
        Raise(TDBErrorCode::RollbackPending,
              where + " holds an interrupted write (its -journal file), which the next program"
                      " that writes the table rolls back");
    }
    switch (rc & 0xff) {
    case SQLITE_CONSTRAINT:
        Raise(TDBErrorCode::ConstraintViolation,
              "Table '" + fileName + "' refuses the row: " + detail);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        Raise(TDBErrorCode::Busy, where + " is in use by another process: " + detail);
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        Raise(TDBErrorCode::NotATable, where + " is damaged or not a table file: " + detail);
    case SQLITE_CANTOPEN:
        Raise(TDBErrorCode::TableNotFound, where + " cannot be opened: " + detail);
    default:
        Raise(TDBErrorCode::IOError, where + ": " + detail);
    }
}

Connection::Connection(const std::string &fileName, int flags, int busyTimeoutMs)
    : fileName_(fileName)
{
    const int rc = sqlite3_open_v2(fileName.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        const std::string detail = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close(db_);
        db_ = nullptr;
        Raise(TDBErrorCode::IOError, "Table '" + fileName + "' cannot be opened: " + detail);
    }
    sqlite3_extended_result_codes(db_, 1);
    // Every open, a look included, waits for a writer that holds the file.
    sqlite3_busy_timeout(db_, busyTimeoutMs);
}

Connection::~Connection()
{
    sqlite3_close_v2(db_);
}

void Connection::exec(const char *sql)
{
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        raise(rc);
}

Statement::Statement(const Connection &connection, const std::string &sql, Use use)
    : connection_(connection)
{
    const int rc = sqlite3_prepare_v3(connection.get(), sql.c_str(), int(sql.size()),
                                      use == Kept ? SQLITE_PREPARE_PERSISTENT : 0, &stmt_,
                                      nullptr);
    if (rc != SQLITE_OK)
        connection.raise(rc);
}

Statement::~Statement()
{
    sqlite3_finalize(stmt_);
}

// SQLite copies what is bound: a statement outlives the values bound to it
// (it is cached, and a reset keeps its bindings).
void Statement::bindText(std::string_view text)
{
    sqlite3_bind_text64(stmt_, next_++, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void Statement::bindBlob(std::string_view bytes)
{
    sqlite3_bind_blob64(stmt_, next_++, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
}

void Statement::bindNull()
{
    sqlite3_bind_null(stmt_, next_++);
}

void Statement::bindInt(std::int64_t value)
{
    sqlite3_bind_int64(stmt_, next_++, value);
}

void Statement::bindReal(double value)
{
    sqlite3_bind_double(stmt_, next_++, value);
}

bool Statement::step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    connection_.raise(rc);
}

void Statement::reset() noexcept
{
    sqlite3_reset(stmt_);
    // A cached statement keeps no copy of a value, password bytes included.
    sqlite3_clear_bindings(stmt_);
    next_ = 1;
}

std::string Statement::columnBytes(int i) const
{
    // A zero-length blob has a null pointer; the length is what counts.
    const void *data = sqlite3_column_blob(stmt_, i);
    const int size = sqlite3_column_bytes(stmt_, i);
    return data ? std::string(static_cast<const char *>(data), std::size_t(size)) : std::string();
}

} // namespace gatehold::sqlite
