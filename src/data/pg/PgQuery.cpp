// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "PgQuery_p.h"

#include "PgTable_p.h"

#include <algorithm>
#include <utility>
#include <variant>

namespace gatehold::engine::pg {

namespace {

// Empty values first, as a table file orders them.
const Dialect kServerDialect{
    {}, // the table's own, below
    [](const std::string &name) { return name + " IS NULL"; },
    [](const std::string &name) { return name + " IS NOT NULL"; },
    "false",
    " ASC NULLS FIRST",
    " DESC NULLS LAST",
};

} // namespace

ServerQuery::ServerQuery(ServerTable &table, std::vector<int> order,
                         const data::FilterNode *filter)
    : table_(table), order_(std::move(order))
{
    if (filter)
        where_ = CompileFilter(*filter, table_.Fields(), binds_);
}

std::string ServerQuery::name(int field) const
{
    return QuoteIdent(table_.Fields()[std::size_t(field)].Name);
}

Dialect ServerQuery::dialect() const
{
    Dialect dialect = kServerDialect;
    dialect.rowId = table_.rowId();
    return dialect;
}

std::string ServerQuery::orderBy(bool forward) const
{
    return OrderBy(table_.Fields(), order_, forward, dialect());
}

std::string ServerQuery::where(const std::string &condition) const
{
    return Where(condition, where_);
}

std::string ServerQuery::beyond(const Row &from, bool forward, bool amongEmpty) const
{
    return Beyond(table_.Fields(), order_, from, forward, amongEmpty, dialect());
}

// The marks of beyond() in the order they appear: each order value (twice
// each when spelled out among empty values, which have no mark), then the
// row id.
void ServerQuery::addBeyond(std::vector<Param> &params, const Row &from, bool amongEmpty) const
{
    for (const int field : order_) {
        const TFieldDef &def = table_.Fields()[std::size_t(field)];
        const Value &v = from.values[std::size_t(field)];
        if (!amongEmpty) {
            params.push_back(FieldParam(def, v));
        } else if (!std::holds_alternative<std::monostate>(v)) {
            params.push_back(FieldParam(def, v));
            params.push_back(FieldParam(def, v));
        }
    }
    params.push_back(IntParam(from.rowId));
}

void ServerQuery::addFilter(std::vector<Param> &params) const
{
    for (const Literal &l : binds_) {
        switch (l.kind) {
        case Literal::Int: params.push_back(IntParam(l.integer)); break;
        case Literal::Real: params.push_back(RealParam(l.real)); break;
        case Literal::Text: params.push_back({kText, l.bytes}); break;
        case Literal::Blob: params.push_back({kBytea, l.bytes}); break;
        }
    }
}

// Whether an order field holds an empty (NULL) value: the first value in
// the order, which an index finds at once.
bool ServerQuery::holdsEmptyValues()
{
    if (!holdsEmpty_) {
        holdsEmpty_ = false;
        for (const int field : order_) {
            Result r = table_.run("SELECT " + name(field) + " IS NULL FROM " + table_.table()
                                      + " ORDER BY " + name(field) + " NULLS FIRST LIMIT 1",
                                  {});
            if (libpq::PQntuples(r.get()) > 0 && ReadInteger(r.get(), 0, 0) != 0)
                holdsEmpty_ = true;
        }
    }
    return *holdsEmpty_;
}

std::vector<Row> ServerQuery::Range(const Row *from, bool forward, std::int64_t skip,
                                    std::int64_t limit)
{
    std::vector<Row> rows;
    if (limit <= 0)
        return rows;
    const bool amongEmpty = from && holdsEmptyValues();
    std::vector<Param> params;
    if (from)
        addBeyond(params, *from, amongEmpty);
    addFilter(params);
    params.push_back(IntParam(limit));
    params.push_back(IntParam(std::max<std::int64_t>(skip, 0)));
    Result r = table_.run("SELECT " + table_.columns() + " FROM " + table_.table()
                              + where(from ? beyond(*from, forward, amongEmpty) : std::string())
                              + " ORDER BY " + orderBy(forward) + " LIMIT ? OFFSET ?",
                          params);
    const int count = libpq::PQntuples(r.get());
    rows.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        rows.push_back(table_.readRow(r.get(), i));
    return rows;
}

std::optional<Row> ServerQuery::Seek(const Value &key)
{
    const TFieldDef &field = KeyField(table_, order_);
    const Value converted = KeyValue(field, key);
    std::vector<Param> params{FieldParam(field, converted)};
    addFilter(params);
    // The statement is the same for every key: written once, as a login
    // makes one search after another.
    if (seekSql_.empty()) {
        // On a unique field one row at most matches: ordering it would cost
        // the server a sort that the index cannot serve (it lacks the row id).
        const bool unique = table_.isUnique(order_.front());
        seekSql_ = "SELECT " + table_.columns() + " FROM " + table_.table()
                   + where(QuoteIdent(field.Name) + " = ?")
                   + (unique ? std::string() : " ORDER BY " + orderBy(true)) + " LIMIT 1";
    }
    Result r = table_.run(seekSql_, params);
    if (libpq::PQntuples(r.get()) == 0)
        return std::nullopt;
    return table_.readRow(r.get(), 0);
}

std::int64_t ServerQuery::Count()
{
    std::vector<Param> params;
    addFilter(params);
    Result r = table_.run("SELECT count(*) FROM " + table_.table() + where({}), params);
    return ReadInteger(r.get(), 0, 0);
}

std::int64_t ServerQuery::Position(const Row &row)
{
    const bool amongEmpty = holdsEmptyValues();
    std::vector<Param> params;
    addBeyond(params, row, amongEmpty);
    addFilter(params);
    Result r = table_.run("SELECT count(*) FROM " + table_.table()
                              + where(beyond(row, false, amongEmpty)),
                          params);
    return ReadInteger(r.get(), 0, 0);
}

} // namespace gatehold::engine::pg
