/*
 * Wraps the SQLite C API for table files. A Connection owns one sqlite3 handle, opened with
 * extended result codes and the session's busy timeout, and a Statement is prepared against a
 * Connection it keeps a reference to, so the Connection must outlive its Statements. Values are
 * bound in mark order through a running parameter index, rows are stepped, and every failure goes
 * through RaiseSqlite, which turns SQLite's result code into an EDBEngineError code. ReadLayout
 * checks a file's header, schema, strictness and field types before returning its fields, password
 * verifier and settings. ReadIndexes lists the data table's indexes with their fields joined by
 * ";".
 */
#include "Sqlite_p.h"

#include "Strings.h"

#include <sodium.h>

namespace gatehold::sqlite {

// Always throws, so a call to it ends every path it is on.
void Raise(TDBErrorCode code, const std::string &message)
{
    throw EDBEngineError(code, message);
}

void RaiseSqlite(sqlite3 *db, int rc, const std::string &fileName)
{
    // A handle's last message is more precise; without a handle only the generic text for the code
    // is available.
    const std::string detail = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    const std::string where = "Table '" + fileName + "'";
    // The extended code tells a duplicate key from the table's other rules;
    // both are the row being refused, never an I/O error.
    switch (rc) {
    // Matched against the exact extended code before its low byte is taken.
    // SQLITE_CONSTRAINT_NOTNULL matches none of these, and its low byte then makes it a
    // ConstraintViolation.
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
    // The primary code is the low byte of the extended one, so SQLITE_BUSY_SNAPSHOT lands on Busy.
    // Every case throws, so none falls through.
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


// SQLite resolves these names to the row id, in any case; a field declared under one would shadow
// the row id a cursor reads.
bool IsReservedName(std::string_view name)
{
    return SameText(name, "rowid") || SameText(name, "_rowid_") || SameText(name, "oid");
}

Connection::Connection(const std::string &fileName, int flags, int busyTimeoutMs)
    : fileName_(fileName)
{
    // sqlite3_open_v2 can return a handle even on failure, so the message is read from it before
    // it is closed.
    const int rc = sqlite3_open_v2(fileName.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        const std::string detail = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close(db_);
        db_ = nullptr;
        Raise(TDBErrorCode::IOError, "Table '" + fileName + "' cannot be opened: " + detail);
    }
    // RaiseSqlite needs the extended codes to tell a duplicate key from other constraint failures.
    sqlite3_extended_result_codes(db_, 1);
    // Every open, a look included, waits for a writer that holds the file.
    sqlite3_busy_timeout(db_, busyTimeoutMs);
}

Connection::~Connection()
{
    // sqlite3_close_v2 defers the close until every statement on the handle is finalized; a null
    // handle does nothing.
    sqlite3_close_v2(db_);
}

void Connection::exec(const char *sql)
{
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        raise(rc);
}

Statement::Statement(const Connection &connection, const std::string &sql) : connection_(connection)
{
    // SQLITE_PREPARE_PERSISTENT tells SQLite that the statement is kept and reused.
    const int rc = sqlite3_prepare_v3(connection.get(), sql.c_str(), int(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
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
    // next_ starts at 1, since SQLite numbers parameters from 1, and each bind advances it, so
    // values must be bound in the order of their marks.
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
    // Puts the next bind back on the first mark.
    next_ = 1;
}

std::string Statement::columnBytes(int i) const
{
    // A zero-length blob has a null pointer; the length is what counts.
    const void *data = sqlite3_column_blob(stmt_, i);
    const int size = sqlite3_column_bytes(stmt_, i);
    return data ? std::string(static_cast<const char *>(data), std::size_t(size)) : std::string();
}

namespace {

[[noreturn]] void notATable(const Connection &c, const std::string &what)
{
    Raise(TDBErrorCode::NotATable, "Table '" + c.fileName() + "' " + what);
}

// An INTEGER PRIMARY KEY is the row id alias and is typed ftAutoInc before the NOT NULL test. Type
// names match in any case: "integer" NOT NULL outside the key gives ftInteger, and "VARCHAR"
// refuses the file.
TFieldType fieldType(const Connection &c, const std::string &name, const std::string &declared,
                     bool primaryKey, bool notNull)
{
    // Empty values would break the order a cursor relies on, so every field
    // of our tables is NOT NULL; the row id alias cannot be NULL anyway.
    if (SameText(declared, "INTEGER") && primaryKey)
        return ftAutoInc;
    if (!notNull)
        notATable(c, "is not a Gatehold table: field '" + name + "' allows empty (NULL) values");
    if (SameText(declared, "TEXT"))
        return ftString;
    if (SameText(declared, "INTEGER"))
        return ftInteger;
    if (SameText(declared, "BLOB"))
        return ftBlob;
    notATable(c, "is not a Gatehold table: field '" + name + "' has the unknown type '" + declared
                     + "'");
}

} // namespace

FileLayout ReadLayout(const Connection &c)
{
    FileLayout layout;
    {
        // The header must carry Gatehold's application id and exactly the format version this code
        // reads.
        Statement header(c, "SELECT application_id, user_version"
                            " FROM pragma_application_id, pragma_user_version");
        if (!header.step() || header.columnInt(0) != kApplicationId)
            notATable(c, "is not a Gatehold table file");
        const auto version = header.columnInt(1);
        if (version != kFormatVersion)
            notATable(c, "has format version " + std::to_string(version)
                             + ", which this version of Gatehold does not read (it reads "
                             + std::to_string(kFormatVersion) + ")");
    }
    {
        Statement meta(c, "SELECT count(*) FROM sqlite_schema"
                          " WHERE type = 'table' AND name = 'gatehold_meta'");
        Statement data(c, "SELECT wr, strict FROM pragma_table_list"
                          " WHERE schema = 'main' AND name = 'data' AND type = 'table'");
        // There must be exactly one metadata table and a data table.
        if (!meta.step() || meta.columnInt(0) != 1 || !data.step())
            notATable(c, "is not a Gatehold table: its data or metadata is missing");
        // A cursor finds rows by their row id, which a WITHOUT ROWID table lacks.
        if (data.columnInt(0) != 0)
            notATable(c, "is not a Gatehold table: its rows have no row id");
        // A cursor walks rows in the order of their values as they read; a
        // field holding another type (a fraction, bytes for text) would break it.
        if (data.columnInt(1) == 0)
            notATable(c, "is not a Gatehold table: its fields do not keep to their types");
    }
    Statement fields(c, "SELECT name, type, \"notnull\", pk FROM pragma_table_info('data')"
                        " ORDER BY cid");
    // In a key of several fields, SQLite marks each of them, and an INTEGER field among them is
    // not the row id alias. For PRIMARY KEY(a, b) with a INTEGER, a was typed ftAutoInc and the
    // file is refused.
    int primaryKeys = 0;
    while (fields.step()) {
        TFieldDef field;
        field.Name = fields.columnBytes(0);
        if (IsReservedName(field.Name))
            notATable(c, "is not a Gatehold table: field name '" + field.Name + "' is reserved");
        const bool primaryKey = fields.columnInt(3) != 0;
        primaryKeys += primaryKey;
        field.DataType = fieldType(c, field.Name, fields.columnBytes(1), primaryKey,
                                   fields.columnInt(2) != 0);
        layout.fields.push_back(std::move(field));
    }
    if (primaryKeys > 1)
        for (TFieldDef &field : layout.fields)
            if (field.DataType == ftAutoInc)
                notATable(c, "is not a Gatehold table: its key has more than one field");
    if (layout.fields.empty())
        notATable(c, "is not a Gatehold table: it has no fields");

    // Without this row the verifier stays empty. A stored one must be shorter than
    // crypto_pwhash_STRBYTES, which counts the terminating zero, and start with the Argon2id
    // prefix.
    Statement verifier(c, "SELECT value FROM gatehold_meta WHERE key = ?");
    verifier.bindText(kVerifierKey);
    if (verifier.step()) {
        layout.verifier = verifier.columnBytes(0);
        if (layout.verifier.size() >= crypto_pwhash_STRBYTES
            || layout.verifier.rfind(crypto_pwhash_argon2id_STRPREFIX, 0) != 0)
            notATable(c, "is damaged: its password verifier is unreadable");
    }
    // Every other row of the metadata table is a setting, keyed by its name.
    Statement settings(c, "SELECT key, value FROM gatehold_meta WHERE key <> ?");
    settings.bindText(kVerifierKey);
    while (settings.step())
        layout.settings[settings.columnBytes(0)] = settings.columnBytes(1);
    return layout;
}

std::vector<TIndexDef> ReadIndexes(const Connection &c)
{
    std::vector<TIndexDef> indexes;
    Statement list(c, "SELECT name, \"unique\" FROM pragma_index_list('data')");
    // Prepared once and bound again with each index's name. The fields of an index on Name and
    // City come out as "Name;City".
    Statement columns(c, "SELECT name FROM pragma_index_info(?) ORDER BY seqno");
    while (list.step()) {
        TIndexDef index;
        index.Unique = list.columnInt(1) != 0;
        const std::string name = list.columnBytes(0);
        ResetGuard guard(columns);
        columns.bindText(name);
        while (columns.step())
            index.Fields += (index.Fields.empty() ? "" : ";") + columns.columnBytes(0);
        indexes.push_back(std::move(index));
    }
    return indexes;
}

} // namespace gatehold::sqlite
