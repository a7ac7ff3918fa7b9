// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// What the dataset classes need of a storage engine: the SQLite file engine,
// and the PostgreSQL engine (pg/) for tables on a server.

#include "FieldDefs.h"
#include "FilterExpression.h"
#include "TableFeatures.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace gatehold::engine {

// One field's value: empty, bytes (text or blob), or an integer.
using Value = std::variant<std::monostate, std::string, std::int64_t>;

struct Row {
    std::int64_t rowId = 0; // the engine's identity of the row
    std::vector<Value> values; // one per field, in the table's field order
};

// A table seen in one order through one filter. Rows are found by their
// position in that order, the row id breaking ties, so a cursor moves from a
// row even after it was changed or deleted.
class Query {
public:
    virtual ~Query();
    // Up to `limit` rows after (forward) or before `from`, in the direction
    // of the walk, once `skip` rows have been passed over; from the first (or
    // the last) row when `from` is null.
    virtual std::vector<Row> Range(const Row *from, bool forward, std::int64_t skip,
                                   std::int64_t limit) = 0;
    // The row after (forward) or before `from`; the first or last row when
    // `from` is null.
    std::optional<Row> Step(const Row *from, bool forward);
    // The first row whose first order field equals `key`.
    virtual std::optional<Row> Seek(const Value &key) = 0;
    virtual std::int64_t Count() = 0;
    // How many rows come before `row` in the order.
    virtual std::int64_t Position(const Row &row) = 0;
};

// A column of a side table: text (ftString), bytes (ftBlob) or an integer
// (ftInteger), never empty.
struct SideColumn {
    std::string name;
    TFieldType type = ftString;
    // The name a server's table has given it since that table was first
    // made, where it differs, so that tables made then stay readable.
    std::string serverName = {};
};

// The layout of a side table, as its user defines it.
struct SideTableDef {
    std::string name;
    std::vector<SideColumn> columns;
    // Keyed: the first column identifies a row. Otherwise a log, whose
    // rows the engine numbers, each higher than every one before.
    bool keyed = true;
};

// How many entries a log takes between its trims: a tenth of what it keeps.
// Finding the oldest beyond `keep` reads `keep` index entries on a server,
// and dropping one row at every entry writes a page more at each.
inline std::int64_t LogTrimStep(std::int64_t keep)
{
    return keep >= 20 ? keep / 10 : 1;
}

// A table kept beside a table, in its file or on its server, apart from its
// rows, so every program on it and every restart sees the same. It is made
// at its first write and reads as empty before; it shares the table's
// connection, and its writes join the transaction in progress. On a server
// one side table of a name serves every table there, and each table sees
// only its own rows.
class SideTable {
public:
    virtual ~SideTable();

    // Makes it now when it is not there yet, so that it is found made when
    // a table is opened rather than looked for at each use until it is
    // first written. A side table that its owner keeps is there already.
    virtual void Make() {}

    // Keyed tables: the row whose key is `key`, its values in column order.
    // Inside a transaction the row found is held for that transaction's write.
    virtual std::optional<std::vector<Value>> Find(const Value &key) = 0;
    // Writes the row, replacing the one of the same key.
    virtual void Put(const std::vector<Value> &row) = 0;
    virtual void Remove(const Value &key) = 0;
    // Removes every row whose integer `column` is below `value`.
    virtual void RemoveBelow(int column, std::int64_t value) = 0;
    // Removes every row whose `column` holds `value`, whatever its key. A
    // side table that its owner writes only by key (a server-secured
    // table's trail) refuses it, as it refuses every other write.
    virtual void RemoveWhere(int column, const Value &value);

    // Logs: appends one row, and drops the oldest beyond the newest `keep`
    // once in every LogTrimStep(keep) entries: up to that many more are kept
    // meanwhile.
    virtual void Append(const std::vector<Value> &row, std::int64_t keep) = 0;
    // The rows whose integer `column` is at least `value`, in the order they
    // were appended; each Row's rowId is its number.
    virtual std::vector<Row> From(int column, std::int64_t value) = 0;
};

class Table {
public:
    virtual ~Table();
    virtual const std::string &FileName() const = 0;
    virtual const std::vector<TFieldDef> &Fields() const = 0;
    // Field indexes give the order; the filter (may be null) is resolved
    // against Fields() and raises EDatabaseError for an unknown field.
    virtual std::unique_ptr<Query> Prepare(const std::vector<int> &order,
                                           const data::FilterNode *filter) = 0;
    virtual std::optional<Row> Fetch(std::int64_t rowId) = 0;
    // Fields whose value is monostate take the table's default; a value for
    // the auto-increment field is kept (a copied table keeps its ids), and
    // later rows are numbered after it. Returns the new row id. Each write is
    // one committed transaction, unless it runs inside Transaction.
    virtual std::int64_t Insert(const std::vector<Value> &values) = 0;
    // Writes `values` (monostate: unchanged) only while the row still holds
    // every value of `original`, what the edit started from; otherwise
    // raises RecordChanged, or RecordDeleted when the row is gone. Nothing
    // another user wrote meanwhile is overwritten.
    virtual void Update(std::int64_t rowId, const Row &original,
                        const std::vector<Value> &values) = 0;
    virtual void Delete(std::int64_t rowId) = 0;
    // Runs `writes` as one transaction: every write in it lands, or none
    // does when it throws. Inside another transaction it joins that one.
    virtual void Transaction(const std::function<void()> &writes) = 0;
    // The Argon2id verifier of the table password, empty when there is none.
    virtual const std::string &Verifier() const = 0;
    // The table's settings (kept in its metadata beside the verifier), as
    // read when it was opened and changed since through this object. The
    // engine's own keys (format version, verifier) are not among them.
    virtual const std::map<std::string, std::string> &Settings() const = 0;
    // Writes one setting, or removes it when `value` is none; one committed
    // write, or part of the transaction it runs in.
    virtual void WriteSetting(const std::string &key, const std::optional<std::string> &value) = 0;

    // The side table of that layout kept beside this one: the same object for
    // the life of this one.
    virtual SideTable &Side(const SideTableDef &definition) = 0;
    // What this table can do. The defaults are a table whose client
    // enforces every rule: its programs check passwords, keep its settings,
    // count failed logins and write its trail; it has a table password
    // when it has a verifier.
    virtual bool HasFeature(TTableFeature feature) const;

    // Holds `key` under `scope` until the transaction in progress ends:
    // another program's hold of the same waits until then, whether or not a
    // row of that key exists yet. Called inside Transaction.
    virtual void Hold(const std::string &scope, const std::string &key) = 0;
};

// A person's login to the server that holds a table, as he typed it. It
// travels to the driver as it is, never inside a location's text.
struct Credentials {
    std::string user;     // empty: the location's own (or libpq's default)
    std::string password;
    // Signed on with the person's Kerberos ticket: no password is sent, and
    // a server that asks for one refuses him.
    bool ticket = false;
    bool Given() const noexcept { return !user.empty() || !password.empty() || ticket; }
};

struct OpenOptions {
    std::vector<std::string> passwords; // tried in turn when the table is protected
    int busyTimeoutMs = 5000;           // how long to wait for another writer
    bool verified = false; // set only for a table this process is making
};

// Where a table lies: what a database's PATH names (a directory, or a
// server's URI), and the table's name there.
struct TableAddress {
    std::string location;
    std::string tableName;
    Credentials login = {}; // a person's own login, for a server that checks it
};

// One kind of storage. Drivers are asked in turn, the last registered first;
// the file engine serves every location that no other driver claims.
class Driver {
public:
    virtual ~Driver();
    virtual bool Serves(const std::string &location) const = 0;
    // How messages name the table: its file, or the server's table.
    virtual std::string DisplayName(const TableAddress &address) const = 0;
    // How messages name the location itself (a server's without password).
    virtual std::string DisplayLocation(const std::string &location) const { return location; }
    // Reads the table's layout, no rows.
    virtual std::unique_ptr<Table> Open(const TableAddress &address,
                                        const OpenOptions &options) = 0;
    // Creates a table, whole or not at all: `fill`, when given, writes the
    // first rows into it before anyone else can see it. A non-empty
    // `verifier` protects it. Refuses an existing table (TableExists). A
    // file gets `fileMode`; a server table has no mode of its own.
    virtual void Create(const TableAddress &address, const TTableDef &definition,
                        const std::string &verifier,
                        const std::function<void(Table &)> &fill, unsigned fileMode) = 0;
    // What is wrong with the table, as CheckTable words it; empty when sound.
    virtual std::vector<std::string> Check(const TableAddress &address,
                                           const TTableDef &needs) = 0;
    virtual bool IsProtected(const TableAddress &address) = 0;
    // Whether some table it serves can do `feature`: asked before a table
    // is opened, when only the location is known. By default, tables that
    // their programs check, as files are.
    virtual bool HasFeature(TTableFeature feature) const;
};

// Registered once, before tables are opened (drivers live for the process).
void RegisterDriver(std::shared_ptr<Driver> driver);
Driver &DriverFor(const std::string &location);

} // namespace gatehold::engine

namespace gatehold {
class TTable;
namespace data {
// The open engine table under `table`, for the code of this library that
// keeps its own state beside a table (side tables, holds, transactions).
// Raises EDatabaseError when the table is closed. Declared here, not in the
// installed headers, so that no application reaches the engine.
engine::Table &EngineOf(TTable &table);
} // namespace data
} // namespace gatehold
