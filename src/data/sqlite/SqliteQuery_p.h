// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// A table file seen in one order through one filter: the rows next to a
// given one, a key's row, counts and positions, each one indexed query.

#include "Engine.h"
#include "SqlText_p.h"
#include "sqlite/SqliteConnection_p.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gatehold::sqlite {

class SqliteTable;

class SqliteQuery final : public engine::Query {
public:
    SqliteQuery(SqliteTable &table, std::vector<int> order, const data::FilterNode *filter);

    std::vector<engine::Row> Range(const engine::Row *from, bool forward, std::int64_t skip,
                                   std::int64_t limit) override;
    std::optional<engine::Row> Seek(const engine::Value &key) override;
    std::int64_t Count() override;
    std::int64_t Position(const engine::Row &row) override;

private:
    // The statements a query runs again and again, prepared once each.
    enum Kind { FromFirst, FromLast, After, Before, SeekKey, CountAll, CountBefore, KindCount };

    // A filter "[field] <> value" lets nearly every row through: its rows are
    // counted as all rows but those equal to the value, which an index
    // finds, instead of one by one. Not so when the field holds empty values,
    // which such a filter also holds back.
    struct AllBut {
        std::string field; // quoted
        engine::Literal value;
    };
    bool countAllBut();
    std::string countKey() const;
    std::int64_t countRows();

    std::string orderBy(bool forward) const;
    std::string where(const std::string &condition) const;
    std::string beyond(const engine::Row &from, bool forward, bool amongEmpty) const;
    void bindBeyond(Statement &s, const engine::Row &from, bool amongEmpty) const;
    void bindFilter(Statement &s) const;
    bool holdsEmptyValues();
    template <class MakeSql>
    Statement &statement(Kind kind, bool once, MakeSql &&sql);

    SqliteTable &table_;
    std::vector<int> order_;
    std::string where_; // the filter as SQL, "" for none
    std::vector<engine::Literal> binds_;
    std::optional<bool> holdsEmpty_; // found out at the first use of a row's place
    std::optional<AllBut> allBut_;
    std::optional<bool> allButHoldsEmpty_;
    std::unique_ptr<Statement> statements_[KindCount];
    std::unique_ptr<Statement> once_; // a statement for one use only
};

} // namespace gatehold::sqlite
