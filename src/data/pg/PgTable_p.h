// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// A table on a PostgreSQL server, over its own connection: rows, settings,
// holds. Its queries are in PgQuery, its side tables in PgSideTable.cpp.

#include "Engine.h"
#include "PgConnection_p.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace gatehold::engine::pg {

// The rows whose locks hold a key for a transaction (ServerTable::Hold),
// made beside gatehold_meta.
inline constexpr char kMakeHolds[] =
    "CREATE TABLE IF NOT EXISTS gatehold_holds (bucket bigint PRIMARY KEY)";

// A view written through functions (PgFunctionView_p.h) reads as this one
// does.
class ServerTable : public Table {
public:
    // `table` and `rowId` unquoted; `unique` holds one flag per field: a
    // unique index on it alone.
    ServerTable(std::unique_ptr<ServerConnection> connection, const std::string &table,
                const std::string &rowId, std::vector<TFieldDef> fields, std::vector<bool> unique,
                std::string verifier, std::map<std::string, std::string> settings);

    const std::string &FileName() const override { return connection_->name(); }
    const std::vector<TFieldDef> &Fields() const override { return fields_; }

    std::unique_ptr<Query> Prepare(const std::vector<int> &order,
                                   const data::FilterNode *filter) override;
    std::optional<Row> Fetch(std::int64_t rowId) override;
    std::int64_t Insert(const std::vector<Value> &values) override;
    void Update(std::int64_t rowId, const Row &original,
                const std::vector<Value> &values) override;
    void Delete(std::int64_t rowId) override;
    void Transaction(const std::function<void()> &writes) override;

    const std::string &Verifier() const override { return verifier_; }
    const std::map<std::string, std::string> &Settings() const override { return settings_; }
    void WriteSetting(const std::string &key, const std::optional<std::string> &value) override;

    SideTable &Side(const SideTableDef &definition) override; // in PgSideTable.cpp
    // The side tables that opening found made (ServerLayout::sideTables):
    // these are not looked for again.
    void SideTablesFound(std::set<std::string> names) { sideTablesFound_ = std::move(names); }
    void Hold(const std::string &scope, const std::string &key) override;

    // What its queries and side tables use.
    Result run(const std::string &sql, const std::vector<Param> &params)
    {
        return connection_->run(sql, params);
    }
    // A row read from the columns(), the row id first.
    Row readRow(const PGresult *r, int row) const;

    ServerConnection &connection() { return *connection_; }
    const std::string &table() const { return table_; }
    Param nameParam() const { return {kText, name_}; }
    void exec(const std::string &sql) { connection_->exec(sql); }
    const std::string &rowId() const { return rowId_; }
    // Whether no two rows hold the same value in the field.
    bool isUnique(int field) const
    {
        return unique_[std::size_t(field)] || fields_[std::size_t(field)].DataType == ftAutoInc;
    }
    const std::string &columns() const { return columns_; }

private:
    std::unique_ptr<ServerConnection> connection_;
    std::string name_;
    std::string table_; // quoted
    std::string rowIdName_;
    std::string rowId_; // quoted
    std::vector<TFieldDef> fields_;
    std::vector<bool> unique_;
    std::string verifier_;
    std::map<std::string, std::string> settings_;
    std::string columns_;
    std::map<std::string, std::unique_ptr<SideTable>> sideTables_;
    std::set<std::string> sideTablesFound_;
    bool holdsFound_ = false; // gatehold_holds is there
};

} // namespace gatehold::engine::pg
