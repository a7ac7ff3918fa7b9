// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "sqlite/SqliteQuery_p.h"

#include "FieldDefs_p.h"
#include "sqlite/SqliteTable_p.h"
#include "sqlite/SqliteValues_p.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace gatehold::sqlite {

using namespace gatehold::engine;
using data::CompareOp;
using data::FilterNode;

namespace {

// SQLite takes "IS NULL" on a NOT NULL field for false; typeof() sees what
// is there. NULL is the smallest value as SQLite orders it.
const Dialect kFileDialect{
    "rowid",
    [](const std::string &name) { return "typeof(" + name + ") = 'null'"; },
    [](const std::string &name) { return "typeof(" + name + ") <> 'null'"; },
    "0",
    " ASC",
    " DESC",
};

} // namespace

// CompileFilter writes the filter's SQL into where_ and appends its literals to binds_. Each
// literal goes in the order of its mark, which is the order bindFilter binds them in.
SqliteQuery::SqliteQuery(SqliteTable &table, std::vector<int> order, const FilterNode *filter)
    : table_(table), order_(std::move(order))
{
    if (filter)
        where_ = CompileFilter(*filter, table_.Fields(), binds_);
    // Only a filter that is one top-level "<>" comparison gets the count shortcut. binds_.front()
    // is then that comparison's value, and the field name is quoted for direct use in SQL.
    if (filter && filter->kind == FilterNode::Kind::Compare && filter->op == CompareOp::NotEqual) {
        const int index = data::FindFieldDef(table_.Fields(), filter->field);
        allBut_ = AllBut{QuoteIdent(table_.Fields()[std::size_t(index)].Name), binds_.front()};
    }
}

void SqliteQuery::bindFilter(Statement &s) const
{
    for (const Literal &literal : binds_)
        BindLiteral(s, literal);
}

std::string SqliteQuery::orderBy(bool forward) const
{
    return OrderBy(table_.Fields(), order_, forward, kFileDialect);
}

std::string SqliteQuery::where(const std::string &condition) const
{
    return Where(condition, where_);
}

std::string SqliteQuery::beyond(const Row &from, bool forward, bool amongEmpty) const
{
    return Beyond(table_.Fields(), order_, from, forward, amongEmpty, kFileDialect);
}

// The marks of beyond() in the order they appear: each order value (twice
// each when spelled out among empty values, which have no mark), then the
// row id.
void SqliteQuery::bindBeyond(Statement &s, const Row &from, bool amongEmpty) const
{
    // Example: an order over two fields with the values ("a", empty) and amongEmpty set binds "a",
    // "a", then the row id, three marks in all. Without amongEmpty it binds "a", the empty value,
    // then the row id.
    for (const int field : order_) {
        const TFieldType type = table_.Fields()[std::size_t(field)].DataType;
        const Value &v = from.values[std::size_t(field)];
        if (!amongEmpty) {
            BindValue(s, type, v);
        } else if (!std::holds_alternative<std::monostate>(v)) {
            BindValue(s, type, v);
            BindValue(s, type, v);
        }
    }
    // The row id comes last, because beyond() breaks ties between rows with equal order values by
    // their row id.
    s.bindInt(from.rowId);
}

// Whether an order field holds an empty (NULL) value. The smallest value of a
// field in SQLite's order is NULL if there is one, and an index finds it at
// once.
bool SqliteQuery::holdsEmptyValues()
{
    // holdsEmpty_ is set before the loop so that these statements run once per query, even when no
    // field holds an empty value. Each statement reads the field's smallest value, which is NULL
    // if the field has one.
    if (!holdsEmpty_) {
        holdsEmpty_ = false;
        for (const int field : order_) {
            const std::string name = QuoteIdent(table_.Fields()[std::size_t(field)].Name);
            Statement s(table_.connection(), "SELECT typeof(" + name + ") = 'null' FROM data"
                                             " ORDER BY " + name + " LIMIT 1");
            if (s.step() && s.columnInt(0) != 0)
                holdsEmpty_ = true;
        }
    }
    return *holdsEmpty_;
}

// The statement of a kind, prepared at its first use; a statement whose text
// depends on the values bound (`once`) is prepared for this use only.
template <class MakeSql>
Statement &SqliteQuery::statement(Kind kind, bool once, MakeSql &&sql)
{
    // A new once statement replaces the previous one in once_. A reference returned here is
    // therefore only good until the next once use.
    if (once) {
        once_ = std::make_unique<Statement>(table_.connection(), sql());
        return *once_;
    }
    // Cached statements are keyed by kind alone. The SQL built at the first use is reused later,
    // so its text may depend only on things fixed for the query, with row values going through
    // marks.
    std::unique_ptr<Statement> &slot = statements_[kind];
    if (!slot)
        slot = std::make_unique<Statement>(table_.connection(), sql());
    return *slot;
}

std::vector<Row> SqliteQuery::Range(const Row *from, bool forward, std::int64_t skip,
                                    std::int64_t limit)
{
    std::vector<Row> rows;
    // A zero or negative limit returns no rows and prepares no statement.
    if (limit <= 0)
        return rows;
    // The spelled-out form is needed only with a starting row while an order field holds empty
    // values. Without a starting row there is no beyond condition.
    const bool amongEmpty = from && holdsEmptyValues();
    const Kind kind = from ? (forward ? After : Before) : (forward ? FromFirst : FromLast);
    Statement &s = statement(kind, amongEmpty, [&] {
        return "SELECT " + table_.columns() + " FROM data"
               + where(from ? beyond(*from, forward, amongEmpty) : std::string()) + " ORDER BY "
               + orderBy(forward) + " LIMIT ? OFFSET ?";
    });
    // The guard resets the statement even when step or readRow throws. This leaves no read lock
    // held and no value bound for the next use.
    ResetGuard guard(s);
    if (from)
        bindBeyond(s, *from, amongEmpty);
    bindFilter(s);
    // Statement binds in call order, so the binds follow the text: the beyond marks, then the
    // filter's, then LIMIT and OFFSET. A negative skip such as -3 becomes OFFSET 0.
    s.bindInt(limit);
    s.bindInt(std::max<std::int64_t>(skip, 0));
    while (s.step())
        rows.push_back(table_.readRow(s));
    return rows;
}

std::optional<Row> SqliteQuery::Seek(const Value &key)
{
    const TFieldDef &field = KeyField(table_, order_);
    const Value converted = KeyValue(field, key);
    Statement &s = statement(SeekKey, false, [&] {
        // The key is bound before the filter's values, so the key's mark must come ahead of the
        // filter's in the text Where joins. As with bindBeyond in Range, the condition's marks go
        // first.
        return "SELECT " + table_.columns() + " FROM data" + where(QuoteIdent(field.Name) + " = ?")
               + " ORDER BY " + orderBy(true) + " LIMIT 1";
    });
    ResetGuard guard(s);
    BindValue(s, field.DataType, converted);
    bindFilter(s);
    // ORDER BY with LIMIT 1 returns the first matching row in the query's forward order. Returns
    // nullopt if no row matches.
    if (!s.step())
        return std::nullopt;
    return table_.readRow(s);
}

bool SqliteQuery::countAllBut()
{
    // Without a single "<>" filter, counts run the filter row by row.
    if (!allBut_)
        return false;
    // The check runs once per query. NULL sorts first, so reading the first row in the field's
    // order tells whether the field holds any empty value.
    if (!allButHoldsEmpty_) {
        Statement s(table_.connection(), "SELECT typeof(" + allBut_->field + ") = 'null' FROM data"
                                         " ORDER BY " + allBut_->field + " LIMIT 1");
        allButHoldsEmpty_ = s.step() && s.columnInt(0) != 0;
    }
    // Example: with 10 rows, 3 equal to the value and 2 empty, the filter lets 5 through, but 10
    // minus 3 gives 7. The shortcut is therefore refused when empty values exist.
    return !*allButHoldsEmpty_;
}

// The filter as the table keeps counts by: its SQL, then each value.
std::string SqliteQuery::countKey() const
{
    // The real is keyed by its bits, so values that print alike stay distinct. The '\0' separators
    // and the length before the bytes keep two different literal lists from spelling the same key;
    // "a:b", for one, is written as 3:a:b.
    std::string key = where_;
    for (const Literal &literal : binds_) {
        std::uint64_t realBits = 0;
        static_assert(sizeof realBits == sizeof literal.real);
        std::memcpy(&realBits, &literal.real, sizeof realBits);
        key += '\0' + std::to_string(int(literal.kind)) + ':' + std::to_string(literal.integer)
               + ':' + std::to_string(realBits) + ':' + std::to_string(literal.bytes.size()) + ':'
               + literal.bytes;
    }
    return key;
}

std::int64_t SqliteQuery::Count()
{
    // countRows is handed to the table's knownCount as the way to get this filter's count. The key
    // lets counts of the same filter be kept together.
    return table_.knownCount(countKey(), [this] { return countRows(); });
}

std::int64_t SqliteQuery::countRows()
{
    const bool allBut = countAllBut();
    // The cached CountAll text depends on allBut, which is itself fixed once allButHoldsEmpty_ is
    // known. The text built at the first call therefore stays right.
    Statement &s = statement(CountAll, false, [&] {
        if (allBut)
            return "SELECT (SELECT count(*) FROM data) - (SELECT count(*) FROM data WHERE "
                   + allBut_->field + " = ?)";
        return "SELECT count(*) FROM data" + where({});
    });
    ResetGuard guard(s);
    if (allBut)
        BindLiteral(s, allBut_->value);
    else
        bindFilter(s);
    // A count always returns one row, so step's result is not checked.
    s.step();
    return s.columnInt(0);
}

std::int64_t SqliteQuery::Position(const Row &row)
{
    // Counts the rows that come before the given row in forward order, since beyond(row, false, …)
    // picks the rows preceding it.
    const bool amongEmpty = holdsEmptyValues();
    const bool allBut = countAllBut();
    Statement &s = statement(CountBefore, amongEmpty, [&] {
        const std::string before = beyond(row, false, amongEmpty);
        if (allBut)
            return "SELECT (SELECT count(*) FROM data WHERE " + before
                   + ") - (SELECT count(*) FROM data WHERE " + before + " AND " + allBut_->field
                   + " = ?)";
        return "SELECT count(*) FROM data" + where(before);
    });
    ResetGuard guard(s);
    // The binds follow the text. In the shortcut that means the first subquery's beyond marks, the
    // second's, then the excluded value. Otherwise the beyond marks come first, then the filter's
    // values.
    bindBeyond(s, row, amongEmpty);
    if (allBut) {
        bindBeyond(s, row, amongEmpty);
        BindLiteral(s, allBut_->value);
    } else {
        bindFilter(s);
    }
    s.step();
    return s.columnInt(0);
}

} // namespace gatehold::sqlite
