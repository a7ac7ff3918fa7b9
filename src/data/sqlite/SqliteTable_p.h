// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// A table file opened by the file engine: its rows, its settings and the
// side tables kept beside them, through one connection.

#include "Engine.h"
#include "sqlite/SqliteConnection_p.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gatehold::sqlite {

class SqliteTable final : public engine::Table {
public:
    SqliteTable(std::unique_ptr<Connection> connection, std::vector<TFieldDef> fields,
                std::string verifier, std::map<std::string, std::string> settings);

    const std::string &FileName() const override { return connection_->fileName(); }
    const std::vector<TFieldDef> &Fields() const override { return fields_; }
    std::unique_ptr<engine::Query> Prepare(const std::vector<int> &order,
                                           const data::FilterNode *filter) override;
    std::optional<engine::Row> Fetch(std::int64_t rowId) override;
    std::int64_t Insert(const std::vector<engine::Value> &values) override;
    void Update(std::int64_t rowId, const engine::Row &original,
                const std::vector<engine::Value> &values) override;
    void Delete(std::int64_t rowId) override;
    void Transaction(const std::function<void()> &writes) override;
    const std::string &Verifier() const override { return verifier_; }
    const std::map<std::string, std::string> &Settings() const override { return settings_; }
    void WriteSetting(const std::string &key, const std::optional<std::string> &value) override;
    engine::SideTable &Side(const engine::SideTableDef &definition) override;
    // The transaction's write lock holds the whole file already.
    void Hold(const std::string &, const std::string &) override {}

    // The number of rows that a filter (its SQL and values, as `filter`)
    // lets through: `count`'s, unless it was taken before on the same rows,
    // with nothing written since through this connection and no commit by
    // another (the file's data version). A window opened again on an
    // unchanged table counts nothing.
    std::int64_t knownCount(const std::string &filter, const std::function<std::int64_t()> &count);

    // Statements are kept for the life of the table, so a repeated operation
    // costs one bind and one step.
    Statement &cached(const std::string &sql);
    // The row a statement that selects columns() stands on.
    engine::Row readRow(const Statement &s) const;

    const Connection &connection() const { return *connection_; }
    // The row id, then every field: what a row is read from.
    const std::string &columns() const { return columns_; }

private:
    void expectChanged();

    // Declared first so that it is closed after every statement is finalized.
    std::unique_ptr<Connection> connection_;
    std::vector<TFieldDef> fields_;
    std::string verifier_;
    std::map<std::string, std::string> settings_;
    std::string columns_;
    std::map<std::string, std::unique_ptr<Statement>> statements_;
    struct KnownCount {
        std::int64_t dataVersion = 0; // PRAGMA data_version when counted
        std::int64_t changes = 0;     // this connection's total changes then
        std::int64_t rows = 0;
    };
    std::map<std::string, KnownCount> counts_;
    // After the statements: a side table's are finalized first, all before
    // the connection closes.
    std::map<std::string, std::unique_ptr<engine::SideTable>> sideTables_;
};

} // namespace gatehold::sqlite
