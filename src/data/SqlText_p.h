// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// The SQL that both engines write alike: quoted names, filters as conditions
// with a mark ("?") for each value, orders, and the condition for the rows
// beyond a given one. Only names from a table's own layout are ever spliced
// in; every value travels bound to its mark.

#include "Engine.h"
#include "FieldDefs.h"
#include "FilterExpression.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gatehold::engine {

// "name" quoted as an SQL identifier.
std::string QuoteIdent(std::string_view name);
bool IsIntegerField(TFieldType type);
std::optional<std::int64_t> ParseInteger(std::string_view text);
// Refuses "nan", which would compare equal to nothing.
std::optional<double> ParseReal(std::string_view text);

// The key of a FindKey in the form the first order field holds (raises
// EDatabaseError for text that is no number on an integer field); the
// order's first field, which raises when there is no order.
Value KeyValue(const TFieldDef &field, const Value &key);
const TFieldDef &KeyField(const Table &table, const std::vector<int> &order);

// A value written in a filter, in the form the field holds, so that the
// engine compares like with like: numbers with numbers, bytes with bytes.
struct Literal {
    enum Kind { Text, Blob, Int, Real } kind = Text;
    std::string bytes;
    std::int64_t integer = 0;
    double real = 0;
};

// The filter as a condition on `fields`; `literals` gets its values in the
// order of their marks. Raises EDatabaseError naming an unknown field or a
// value that the field cannot hold.
std::string CompileFilter(const data::FilterNode &node, const std::vector<TFieldDef> &fields,
                          std::vector<Literal> &literals);

// How an engine spells what the shared conditions need.
struct Dialect {
    std::string rowId;             // the row id, as SQL
    std::string (*isEmpty)(const std::string &name); // true for an empty (NULL) value
    std::string (*isNotEmpty)(const std::string &name);
    const char *never;             // a condition that is always false
    const char *ascending;         // after each order field, forward
    const char *descending;        // and backward
};

// "ORDER BY" terms: the order fields (indexes into `fields`), then the row id.
std::string OrderBy(const std::vector<TFieldDef> &fields, const std::vector<int> &order,
                    bool forward, const Dialect &dialect);

// The rows beyond a given one are those beyond its (order fields, row id),
// which an index on the order fields finds without a scan. A row value
// comparison cannot place an empty (NULL) value, which our tables never
// hold but a damaged or foreign one may; among empty values (`amongEmpty`)
// the condition is spelled out, empty coming first. Marks: each of
// `from`'s order values (twice each when spelled out, none for an empty
// one), then the row id.
std::string Beyond(const std::vector<TFieldDef> &fields, const std::vector<int> &order,
                   const Row &from, bool forward, bool amongEmpty, const Dialect &dialect);

// " WHERE condition AND filter", either part possibly empty. Marks: the
// condition's, then the filter's.
std::string Where(const std::string &condition, const std::string &filter);

// The columns a row is read from: `rowId`, then each field, quoted.
std::string ColumnList(const std::string &rowId, const std::vector<TFieldDef> &fields);

// The fields that `values` (one per field) gives a value, as a write names
// them: their indexes, in field order, and their quoted names as an INSERT
// lists them ("a, b" with marks "?, ?") and as an UPDATE sets them
// ("a = ?, b = ?"). All empty when no field has a value.
struct GivenFields {
    std::vector<std::size_t> indexes;
    std::string names, marks, assignments;
};
GivenFields Given(const std::vector<TFieldDef> &fields, const std::vector<Value> &values);

// " AND a <same> ? AND b <same> ?" for every field: the row still holds the
// values of the marks, `same` being the engine's comparison that takes an
// empty (NULL) value as equal to another.
std::string StillHolds(const std::vector<TFieldDef> &fields, std::string_view same);


// A side table's column name, quoted, as a server's table or a file's names it.
std::string SideColumnName(const SideColumn &column, bool onServer);
// All its column names in order, so quoted.
std::string SideColumnList(const SideTableDef &definition, bool onServer);
// "?, ?, ?": `count` marks.
std::string Marks(std::size_t count);

} // namespace gatehold::engine
