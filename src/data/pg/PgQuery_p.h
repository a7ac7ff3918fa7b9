// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// A server table seen in one order through one filter: each step is one
// statement, which an index on the order serves.

#include "Engine.h"
#include "PgValues_p.h"
#include "SqlText_p.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gatehold::engine::pg {

class ServerTable;

class ServerQuery final : public Query {
public:
    ServerQuery(ServerTable &table, std::vector<int> order, const data::FilterNode *filter);

    std::vector<Row> Range(const Row *from, bool forward, std::int64_t skip,
                           std::int64_t limit) override;
    std::optional<Row> Seek(const Value &key) override;
    std::int64_t Count() override;
    std::int64_t Position(const Row &row) override;

private:
    std::string name(int field) const;
    Dialect dialect() const; // the server's, with this table's row id
    std::string orderBy(bool forward) const;
    std::string where(const std::string &condition) const;
    std::string beyond(const Row &from, bool forward, bool amongEmpty) const;
    void addBeyond(std::vector<Param> &params, const Row &from, bool amongEmpty) const;
    void addFilter(std::vector<Param> &params) const;
    bool holdsEmptyValues();

    ServerTable &table_;
    std::vector<int> order_;
    std::string where_; // the filter as SQL, "" for none
    std::vector<Literal> binds_;
    std::optional<bool> holdsEmpty_; // found out at the first use of a row's place
    std::string seekSql_;            // Seek's statement, once written
};

} // namespace gatehold::engine::pg
