// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "PgTable_p.h"

#include "PgQuery_p.h"
#include "SqlText_p.h"
#include "Verifier_p.h"

#include <cstring>
#include <utility>

namespace gatehold::engine::pg {

ServerTable::ServerTable(std::unique_ptr<ServerConnection> connection, const std::string &table,
                         const std::string &rowId, std::vector<TFieldDef> fields,
                         std::vector<bool> unique, std::string verifier,
                         std::map<std::string, std::string> settings)
    : connection_(std::move(connection)), name_(table), table_(QuoteIdent(table)),
      rowIdName_(rowId), rowId_(QuoteIdent(rowId)), fields_(std::move(fields)),
      unique_(std::move(unique)), verifier_(std::move(verifier)),
      settings_(std::move(settings)), columns_(ColumnList(rowId_, fields_))
{
}

std::unique_ptr<Query> ServerTable::Prepare(const std::vector<int> &order,
                                            const data::FilterNode *filter)
{
    return std::make_unique<ServerQuery>(*this, order, filter);
}

std::optional<Row> ServerTable::Fetch(std::int64_t rowId)
{
    Result r = run("SELECT " + columns_ + " FROM " + table_ + " WHERE " + rowId_ + " = ?",
                   {IntParam(rowId)});
    if (libpq::PQntuples(r.get()) == 0)
        return std::nullopt;
    return readRow(r.get(), 0);
}

std::int64_t ServerTable::Insert(const std::vector<Value> &values)
{
    const GivenFields given = Given(fields_, values);
    std::vector<Param> params;
    bool keepsId = false;
    for (const std::size_t i : given.indexes) {
        params.push_back(FieldParam(fields_[i], values[i]));
        keepsId = keepsId || fields_[i].DataType == ftAutoInc;
    }
    if (!keepsId) {
        Result r = run("INSERT INTO " + table_
                           + (given.indexes.empty()
                                  ? std::string(" DEFAULT VALUES")
                                  : " (" + given.names + ") VALUES (" + given.marks + ")")
                           + " RETURNING " + rowId_,
                       params);
        return ReadInteger(r.get(), 0, 0);
    }
    // An identity column takes a given value only when told to, and its
    // sequence must then move past it, as a table file's does by itself.
    std::int64_t id = 0;
    Transaction([&] {
        Result r = run("INSERT INTO " + table_ + " (" + given.names
                           + ") OVERRIDING SYSTEM VALUE VALUES (" + given.marks
                           + ") RETURNING " + rowId_,
                       params);
        id = ReadInteger(r.get(), 0, 0);
        run("SELECT pg_catalog.setval(q.s, GREATEST(?, 1,"
            " COALESCE(pg_catalog.pg_sequence_last_value(q.s), 0)))"
            " FROM (SELECT pg_catalog.pg_get_serial_sequence(?, ?)::regclass AS s) q",
            {IntParam(id), Param{kText, table_}, Param{kText, rowIdName_}});
    });
    return id;
}

void ServerTable::Update(std::int64_t rowId, const Row &original, const std::vector<Value> &values)
{
    const GivenFields given = Given(fields_, values);
    if (given.indexes.empty())
        return;
    std::vector<Param> params;
    for (const std::size_t i : given.indexes)
        params.push_back(FieldParam(fields_[i], values[i]));
    params.push_back(IntParam(rowId));
    for (std::size_t i = 0; i < fields_.size(); ++i)
        params.push_back(FieldParam(fields_[i], original.values[i]));
    // "IS NOT DISTINCT FROM" compares empty values too: a row that held
    // NULL still does.
    Result r = run("UPDATE " + table_ + " SET " + given.assignments + " WHERE " + rowId_ + " = ?"
                       + StillHolds(fields_, "IS NOT DISTINCT FROM"),
                   params);
    if (std::strcmp(libpq::PQcmdTuples(r.get()), "0") != 0)
        return;
    RaiseRowNotWritten(FileName(), !Fetch(rowId));
}

void ServerTable::Delete(std::int64_t rowId)
{
    Result r = run("DELETE FROM " + table_ + " WHERE " + rowId_ + " = ?", {IntParam(rowId)});
    if (std::strcmp(libpq::PQcmdTuples(r.get()), "0") == 0)
        RaiseRowNotWritten(FileName(), true);
}

void ServerTable::Transaction(const std::function<void()> &writes)
{
    connection_->transaction(writes);
}

void ServerTable::WriteSetting(const std::string &key, const std::optional<std::string> &value)
{
    CheckSettingKey(FileName(), key);
    if (value) {
        run("INSERT INTO gatehold_meta (table_name, key, value) VALUES (?, ?, ?)"
            " ON CONFLICT (table_name, key) DO UPDATE SET value = excluded.value",
            {Param{kText, name_}, Param{kText, key}, Param{kText, *value}});
        settings_[key] = *value;
    } else {
        run("DELETE FROM gatehold_meta WHERE table_name = ? AND key = ?",
            {Param{kText, name_}, Param{kText, key}});
        settings_.erase(key);
    }
}

void ServerTable::Hold(const std::string &scope, const std::string &key)
{
    // A row's lock, not an advisory lock, which any role that can connect
    // could take and keep, turning every failed login of the table into an
    // error that counts nothing. A row of gatehold_holds is locked only by
    // who may write it (the table's own writers, who could as well change
    // the counts), and waited for no longer than the lock timeout. Keys
    // share its 1024 rows: two that meet wait for each other a moment.
    if (!holdsFound_) {
        Result r = run("SELECT pg_catalog.to_regclass('gatehold_holds') IS NOT NULL", {});
        holdsFound_ = ReadInteger(r.get(), 0, 0) != 0;
        // A table made before there were holds gets them now, inside this
        // transaction; two programs doing so at once would collide in the
        // catalog, so the second waits for the first.
        if (!holdsFound_) {
            run("SELECT pg_catalog.pg_advisory_xact_lock(pg_catalog.hashtext('gatehold_holds'))",
                {});
            exec(kMakeHolds);
        }
    }
    run("INSERT INTO gatehold_holds (bucket) VALUES (pg_catalog.hashtextextended("
        "? || '/' || ? || '/' || pg_catalog.encode(?, 'hex'), 0) & 1023)"
        " ON CONFLICT (bucket) DO UPDATE SET bucket = excluded.bucket",
        {Param{kText, scope}, Param{kText, name_}, Param{kBytea, key}});
}

Row ServerTable::readRow(const PGresult *r, int row) const
{
    Row result;
    result.rowId = ReadInteger(r, row, 0);
    result.values.reserve(fields_.size());
    for (std::size_t i = 0; i < fields_.size(); ++i)
        result.values.push_back(ReadValue(r, row, int(i) + 1));
    return result;
}

} // namespace gatehold::engine::pg
