// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "sqlite/SqliteTable_p.h"

#include "SqlText_p.h"
#include "TableRules_p.h"
#include "sqlite/SqliteQuery_p.h"
#include "sqlite/SqliteSideTable_p.h"
#include "sqlite/SqliteValues_p.h"

#include <utility>

namespace gatehold::sqlite {

using namespace gatehold::engine;

// columns_ is built from fields_ only after the move, which works because members are set up in
// declaration order and fields_ comes before columns_. Row id first, then each field, is the
// layout that readRow reads back.
SqliteTable::SqliteTable(std::unique_ptr<Connection> connection, std::vector<TFieldDef> fields,
                         std::string verifier, std::map<std::string, std::string> settings)
    : connection_(std::move(connection)), fields_(std::move(fields)),
      verifier_(std::move(verifier)), settings_(std::move(settings)),
      columns_(ColumnList("rowid", fields_))
{
}

std::unique_ptr<Query> SqliteTable::Prepare(const std::vector<int> &order,
                                            const data::FilterNode *filter)
{
    return std::make_unique<SqliteQuery>(*this, order, filter);
}

std::optional<Row> SqliteTable::Fetch(std::int64_t rowId)
{
    // The row id is unique, so at most one row comes back, and a missing one gives nullopt.
    Statement &s = cached("SELECT " + columns_ + " FROM data WHERE rowid = ?");
    ResetGuard guard(s);
    s.bindInt(rowId);
    if (!s.step())
        return std::nullopt;
    return readRow(s);
}

// Only the fields Given picks are written, and the others take their column defaults. Each
// different set of given fields makes different SQL, so each set gets its own cached statement.
std::int64_t SqliteTable::Insert(const std::vector<Value> &values)
{
    const GivenFields given = Given(fields_, values);
    Statement &s = cached(given.indexes.empty()
                              ? std::string("INSERT INTO data DEFAULT VALUES")
                              : "INSERT INTO data (" + given.names + ") VALUES (" + given.marks
                                    + ")");
    ResetGuard guard(s);
    for (const std::size_t i : given.indexes)
        BindValue(s, fields_[i].DataType, values[i]);
    s.step();
    // The new row's id is the one this connection last inserted.
    return sqlite3_last_insert_rowid(connection_->get());
}

// Nothing is written unless every field still holds its value from `original`, so a row changed by
// another writer since it was read is left as it is.
void SqliteTable::Update(std::int64_t rowId, const Row &original, const std::vector<Value> &values)
{
    const GivenFields given = Given(fields_, values);
    if (given.indexes.empty())
        return;
    // "IS" compares empty values too: a row that held NULL still does.
    Statement &s = cached("UPDATE data SET " + given.assignments + " WHERE rowid = ?"
                          + StillHolds(fields_, "IS"));
    ResetGuard guard(s);
    // The binds must follow the placeholders in order: first the new values, then the row id, then
    // every original value for the conditions that StillHolds adds.
    for (const std::size_t i : given.indexes)
        BindValue(s, fields_[i].DataType, values[i]);
    s.bindInt(rowId);
    for (std::size_t i = 0; i < fields_.size(); ++i)
        BindValue(s, fields_[i].DataType, original.values[i]);
    s.step();
    // Zero changes means either the row is gone, which the Fetch finds out, or another writer has
    // changed a field since the row was read.
    if (sqlite3_changes(connection_->get()) != 0)
        return;
    RaiseRowNotWritten(FileName(), !Fetch(rowId));
}

// Deleting a row that is already gone changes nothing and raises through expectChanged.
void SqliteTable::Delete(std::int64_t rowId)
{
    Statement &s = cached("DELETE FROM data WHERE rowid = ?");
    ResetGuard guard(s);
    s.bindInt(rowId);
    s.step();
    expectChanged();
}

void SqliteTable::Transaction(const std::function<void()> &writes)
{
    // When a transaction is already open, the writes join it, and the outer transaction commits or
    // rolls them back.
    if (!sqlite3_get_autocommit(connection_->get())) {
        writes();
        return;
    }
    // IMMEDIATE: the write lock is taken at the start, so a writer that
    // would have to wait does so before anything is written.
    connection_->exec("BEGIN IMMEDIATE");
    try {
        writes();
        connection_->exec("COMMIT");
    } catch (...) {
        // A failed statement may already have ended the transaction itself, so ROLLBACK is sent
        // only while one is still open. Its result is ignored, so the first error is the one
        // rethrown.
        if (!sqlite3_get_autocommit(connection_->get()))
            sqlite3_exec(connection_->get(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void SqliteTable::WriteSetting(const std::string &key, const std::optional<std::string> &value)
{
    CheckSettingKey(FileName(), key);
    if (value) {
        // The upsert keeps one row per key. The settings_ map is updated only after the write.
        Statement &s = cached("INSERT INTO gatehold_meta (key, value) VALUES (?, ?)"
                              " ON CONFLICT (key) DO UPDATE SET value = excluded.value");
        ResetGuard guard(s);
        s.bindText(key);
        s.bindText(*value);
        s.step();
        settings_[key] = *value;
    } else {
        Statement &s = cached("DELETE FROM gatehold_meta WHERE key = ?");
        ResetGuard guard(s);
        s.bindText(key);
        s.step();
        settings_.erase(key);
    }
}

SideTable &SqliteTable::Side(const SideTableDef &definition)
{
    // Side tables are found by name only. The first definition with a name makes the side table,
    // and later calls with that name get the same one back.
    std::unique_ptr<SideTable> &side = sideTables_[definition.name];
    if (!side)
        side = MakeSideTable(*connection_, *this, definition);
    return *side;
}

std::int64_t SqliteTable::knownCount(const std::string &filter,
                                     const std::function<std::int64_t()> &count)
{
    // Read before counting: a commit in between makes the count newer than
    // the version kept with it, and the next call counts again.
    Statement &version = cached("PRAGMA data_version");
    std::int64_t dataVersion = 0;
    {
        ResetGuard guard(version);
        version.step();
        dataVersion = version.columnInt(0);
    }
    // Every row this connection writes, in any table and whether or not its
    // transaction commits: a write to the rows is never missed.
    const std::int64_t changes = sqlite3_total_changes64(connection_->get());
    // The stored count is reused only when both numbers still match. For example, a count taken at
    // version 5 with 12 changes is counted again after one insert here, since changes is then 13.
    if (const auto it = counts_.find(filter); it != counts_.end()
        && it->second.dataVersion == dataVersion && it->second.changes == changes)
        return it->second.rows;
    const std::int64_t rows = count();
    // When a 17th filter comes in, the map is emptied and only that filter's count is kept.
    if (counts_.size() >= 16)
        counts_.clear(); // a few filters are in use at a time
    counts_[filter] = KnownCount{dataVersion, changes, rows};
    return rows;
}

Statement &SqliteTable::cached(const std::string &sql)
{
    // Statements are keyed by their exact SQL text.
    auto it = statements_.find(sql);
    if (it == statements_.end())
        it = statements_.emplace(sql, std::make_unique<Statement>(*connection_, sql)).first;
    return *it->second;
}

Row SqliteTable::readRow(const Statement &s) const
{
    Row row;
    // Column 0 is the row id, and field i is read from column i + 1, as columns_ lists them.
    row.rowId = s.columnInt(0);
    row.values.reserve(fields_.size());
    for (std::size_t i = 0; i < fields_.size(); ++i)
        row.values.push_back(ReadValue(s, int(i) + 1));
    return row;
}

void SqliteTable::expectChanged()
{
    // sqlite3_changes counts the rows changed by this connection's latest statement.
    if (sqlite3_changes(connection_->get()) == 0)
        RaiseRowNotWritten(FileName(), true);
}

} // namespace gatehold::sqlite
