// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "SqlText_p.h"

#include "DBErrors.h"
#include "FieldDefs_p.h"

#include <charconv>
#include <cmath>

namespace gatehold::engine {

using data::CompareOp;
using data::FilterNode;

// Embedded quotes are doubled, as SQL requires: a"b becomes "a""b".
std::string QuoteIdent(std::string_view name)
{
    std::string quoted = "\"";
    for (const char c : name) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

bool IsIntegerField(TFieldType type) { return type == ftInteger || type == ftAutoInc; }

// The whole text must be consumed, so "12x", " 12" and "+12" give nullopt, as does a value beyond
// 64 bits (result_out_of_range).
std::optional<std::int64_t> ParseInteger(std::string_view text)
{
    std::int64_t value = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// from_chars also accepts "inf", which stays allowed; only NaN is refused.
std::optional<double> ParseReal(std::string_view text)
{
    double value = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || text.empty()
        || std::isnan(value))
        return std::nullopt;
    return value;
}

const TFieldDef &KeyField(const Table &table, const std::vector<int> &order)
{
    if (order.empty())
        throw EDatabaseError("Table '" + table.FileName()
                             + "': FindKey needs an index (IndexFieldNames)");
    return table.Fields()[std::size_t(order.front())];
}

// Text on an integer field becomes a number, and an integer on any other field becomes its decimal
// text ("42"); every other pairing, such as a double on an integer field, passes through
// unchanged.
Value KeyValue(const TFieldDef &field, const Value &key)
{
    if (IsIntegerField(field.DataType)) {
        if (const auto *text = std::get_if<std::string>(&key)) {
            const auto i = ParseInteger(*text);
            if (!i)
                throw EDatabaseError("'" + *text + "' is not a valid key for the integer field '"
                                     + field.Name + "'");
            return *i;
        }
    } else if (const auto *i = std::get_if<std::int64_t>(&key)) {
        return std::to_string(*i);
    }
    return key;
}

namespace {

// The return after the switch covers a value outside the enumerators.
const char *sqlOperator(CompareOp op)
{
    switch (op) {
    case CompareOp::Equal: return " = ";
    case CompareOp::NotEqual: return " <> ";
    case CompareOp::Less: return " < ";
    case CompareOp::LessEqual: return " <= ";
    case CompareOp::Greater: return " > ";
    case CompareOp::GreaterEqual: return " >= ";
    }
    return " = ";
}

// On an integer field, text is tried as an integer before a fraction: "3" gives Int 3, "3.5" gives
// Real 3.5, and "abc" raises. Other fields get text, or bytes for a blob field, with numbers
// written out as decimal text.
Literal literal(const FilterNode &node, TFieldType type)
{
    Literal l;
    if (IsIntegerField(type)) {
        if (const auto *i = std::get_if<std::int64_t>(&node.value)) {
            l.kind = Literal::Int;
            l.integer = *i;
        } else if (const auto *d = std::get_if<double>(&node.value)) {
            l.kind = Literal::Real;
            l.real = *d;
        } else if (const auto i = ParseInteger(std::get<std::string>(node.value))) {
            l.kind = Literal::Int;
            l.integer = *i;
        } else if (const auto d = ParseReal(std::get<std::string>(node.value))) {
            l.kind = Literal::Real;
            l.real = *d;
        } else {
            throw EDatabaseError("Filter expression, position " + std::to_string(node.position)
                                 + ": field '" + node.field + "' holds numbers, and '"
                                 + std::get<std::string>(node.value) + "' is not one");
        }
        return l;
    }
    l.kind = type == ftBlob ? Literal::Blob : Literal::Text;
    if (const auto *text = std::get_if<std::string>(&node.value)) {
        l.bytes = *text;
    } else if (const auto *i = std::get_if<std::int64_t>(&node.value)) {
        l.bytes = std::to_string(*i);
    } else {
        char buffer[64];
        // to_chars without a format writes the shortest text that reads back as the same double,
        // so 0.1 becomes "0.1".
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, std::get<double>(node.value));
        l.bytes.assign(buffer, r.ptr);
    }
    return l;
}

} // namespace

std::string CompileFilter(const FilterNode &node, const std::vector<TFieldDef> &fields,
                          std::vector<Literal> &literals)
{
    // Values are added in the order their marks appear, so the left side is
    // compiled before the right, in separate statements.
    if (node.kind == FilterNode::Kind::Not)
        return "(NOT " + CompileFilter(*node.left, fields, literals) + ")";
    // For a = 1 AND b > 2 the result is ("a" = ? AND "b" > ?) and literals gets 1 and then 2.
    if (node.kind != FilterNode::Kind::Compare) {
        const std::string left = CompileFilter(*node.left, fields, literals);
        const std::string right = CompileFilter(*node.right, fields, literals);
        return "(" + left + (node.kind == FilterNode::Kind::And ? " AND " : " OR ") + right + ")";
    }
    const int index = data::FindFieldDef(fields, node.field);
    if (index < 0)
        throw EDatabaseError("Filter expression, position " + std::to_string(node.position)
                             + ": field '" + node.field + "' not found");
    const TFieldDef &field = fields[std::size_t(index)];
    // The literal is pushed in the same step that writes its mark, so its index in literals equals
    // the mark's position.
    literals.push_back(literal(node, field.DataType));
    return QuoteIdent(field.Name) + sqlOperator(node.op) + "?";
}

namespace {

std::string fieldName(const std::vector<TFieldDef> &fields, int field)
{
    return QuoteIdent(fields[std::size_t(field)].Name);
}

} // namespace

// The row id as the last term makes the order total, so rows with equal order values still come in
// one fixed order, which the condition from Beyond relies on.
std::string OrderBy(const std::vector<TFieldDef> &fields, const std::vector<int> &order,
                    bool forward, const Dialect &dialect)
{
    std::string sql;
    for (const int field : order)
        sql += fieldName(fields, field) + (forward ? dialect.ascending : dialect.descending) + ", ";
    return sql + dialect.rowId + (forward ? " ASC" : " DESC");
}

std::string Beyond(const std::vector<TFieldDef> &fields, const std::vector<int> &order,
                   const Row &from, bool forward, bool amongEmpty, const Dialect &dialect)
{
    if (!amongEmpty) {
        std::string keys, marks;
        for (const int field : order) {
            keys += fieldName(fields, field) + ", ";
            marks += "?, ";
        }
        // For order fields a and b, forward: ("a", "b", rowid) > (?, ?, ?).
        return "(" + keys + dialect.rowId + ") " + (forward ? ">" : "<") + " (" + marks + "?)";
    }
    // Built from the last field out: (beyond f1) OR (f1 same AND (... row id)).
    std::string condition = dialect.rowId + (forward ? " > ?" : " < ?");
    // Counts down from order.size() - 1 to 0; testing before the decrement keeps the unsigned
    // index from wrapping past zero.
    for (std::size_t i = order.size(); i-- > 0;) {
        const std::string name = fieldName(fields, order[i]);
        std::string past, same;
        // An empty value sorts first, so forward, the rows past it are the non-empty ones, and
        // backward nothing lies past it. Neither side uses a mark, so none is bound for that
        // field.
        if (std::holds_alternative<std::monostate>(from.values[std::size_t(order[i])])) {
            past = forward ? dialect.isNotEmpty(name) : dialect.never;
            same = dialect.isEmpty(name);
        } else {
            // Backward, empty values lie before any value, so they count as past it. For one field
            // a, forward: ("a" > ? OR ("a" = ? AND rowid > ?)), marks a, a, row id.
            past = forward ? name + " > ?" : "(" + name + " < ? OR " + dialect.isEmpty(name) + ")";
            same = name + " = ?";
        }
        condition = "(" + past + " OR (" + same + " AND " + condition + "))";
    }
    return condition;
}

std::string Where(const std::string &condition, const std::string &filter)
{
    if (condition.empty())
        return filter.empty() ? std::string() : " WHERE " + filter;
    return " WHERE " + condition + (filter.empty() ? "" : " AND " + filter);
}

// The row id comes first, so field i is read from result column i + 1.
std::string ColumnList(const std::string &rowId, const std::vector<TFieldDef> &fields)
{
    std::string columns = rowId;
    for (const TFieldDef &f : fields)
        columns += ", " + QuoteIdent(f.Name);
    return columns;
}

// `values` needs an entry for each field. With fields a, b, c and values 1, empty, 3: names "a",
// "c" (quoted), marks "?, ?", assignments with one "= ?" each, indexes 0 and 2.
GivenFields Given(const std::vector<TFieldDef> &fields, const std::vector<Value> &values)
{
    GivenFields given;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (std::holds_alternative<std::monostate>(values[i]))
            continue;
        const std::string name = QuoteIdent(fields[i].Name);
        // The comma depends on whether a field has been given already, which is why it is chosen
        // before the index is pushed.
        const char *comma = given.indexes.empty() ? "" : ", ";
        given.names += comma + name;
        given.marks += std::string(comma) + "?";
        given.assignments += comma + name + " = ?";
        given.indexes.push_back(i);
    }
    return given;
}

// The leading " AND " lets the result be appended to a condition already written; it takes one
// mark per field, in field order.
std::string StillHolds(const std::vector<TFieldDef> &fields, std::string_view same)
{
    std::string condition;
    for (const TFieldDef &f : fields)
        condition += " AND " + QuoteIdent(f.Name) + " " + std::string(same) + " ?";
    return condition;
}


std::string SideColumnName(const SideColumn &column, bool onServer)
{
    // The server's name applies only on a server, and only when one is set; otherwise the column's
    // own name is used.
    return QuoteIdent(onServer && !column.serverName.empty() ? column.serverName : column.name);
}

std::string SideColumnList(const SideTableDef &definition, bool onServer)
{
    std::string list;
    for (const SideColumn &column : definition.columns)
        list += (list.empty() ? "" : ", ") + SideColumnName(column, onServer);
    return list;
}

// A count of zero gives "".
std::string Marks(std::size_t count)
{
    std::string marks;
    for (std::size_t i = 0; i < count; ++i)
        marks += i ? ", ?" : "?";
    return marks;
}

} // namespace gatehold::engine
