// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// A view written through functions, as its maker described it: read as any
// server table is, every write a call of one of the server's functions,
// which decide what may be written and keep their own log.

#include "PgFunctionView_p.h"

#include "DataSet.h"
#include "PgSchema_p.h"
#include "PgTable_p.h"
#include "SqlText_p.h"
#include "TableRules_p.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>

namespace gatehold::engine::pg {

namespace {

std::vector<FunctionViewReader> &readers()
{
    static std::vector<FunctionViewReader> all;
    return all;
}

Param paramOf(const Value &value, bool integer)
{
    if (const auto *s = std::get_if<std::string>(&value))
        return {kText, *s};
    if (const auto *i = std::get_if<std::int64_t>(&value))
        return IntParam(*i);
    return {integer ? kInt8 : kText, std::nullopt};
}

// The log the server writes: read here, never written. A keyed side table
// of such a table has nothing in it.
class FunctionLog final : public SideTable {
public:
    FunctionLog(ServerTable &owner, std::string from, std::string id,
                std::vector<std::string> columns)
        : owner_(owner), from_(std::move(from)), id_(std::move(id)), columns_(std::move(columns))
    {
    }

    std::optional<std::vector<Value>> Find(const Value &) override { return std::nullopt; }
    void Put(const std::vector<Value> &) override { refuse(); }
    void Remove(const Value &) override { refuse(); }
    void RemoveBelow(int, std::int64_t) override { refuse(); }
    void Append(const std::vector<Value> &, std::int64_t) override { refuse(); }

    std::vector<Row> From(int column, std::int64_t value) override
    {
        std::vector<Row> rows;
        if (from_.empty() || columns_.empty())
            return rows;
        if (column != 0)
            Raise(TDBErrorCode::IOError, "Table '" + owner_.FileName()
                                             + "': its log is read by its first column only");
        std::string select = "SELECT " + id_;
        for (const std::string &c : columns_)
            select += ", " + c;
        Result r = owner_.run(select + " FROM " + from_ + " WHERE " + columns_[0]
                                  + " >= ? ORDER BY " + id_,
                              {IntParam(value)});
        for (int i = 0; i < libpq::PQntuples(r.get()); ++i) {
            Row row{ReadInteger(r.get(), i, 0), {}};
            for (int c = 1; c < libpq::PQnfields(r.get()); ++c)
                row.values.push_back(ReadValue(r.get(), i, c));
            rows.push_back(std::move(row));
        }
        return rows;
    }

private:
    [[noreturn]] void refuse() const
    {
        RefuseFeature(owner_.FileName(), TTableFeature::ClientLockoutAndTrail);
    }

    ServerTable &owner_;
    std::string from_; // quoted in full; empty: nothing to read
    std::string id_;
    std::vector<std::string> columns_;
};

int rowIdField(const std::vector<TFieldDef> &fields)
{
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].DataType == ftAutoInc)
            return int(i);
    return -1;
}

class FunctionViewTable;

// A query of the view whose first read may be the one the opening did: a
// search for the opener's own row by a unique field, right after opening,
// is answered with the row that the opening statement returned.
class OpenerQuery final : public Query {
public:
    OpenerQuery(FunctionViewTable &table, std::unique_ptr<Query> inner, std::vector<int> order,
                bool filtered)
        : table_(table), inner_(std::move(inner)), order_(std::move(order)), filtered_(filtered)
    {
    }

    std::vector<Row> Range(const Row *from, bool forward, std::int64_t skip,
                           std::int64_t limit) override;
    std::optional<Row> Seek(const Value &key) override;
    std::int64_t Count() override;
    std::int64_t Position(const Row &row) override;

private:
    FunctionViewTable &table_;
    std::unique_ptr<Query> inner_;
    std::vector<int> order_;
    bool filtered_;
};

class FunctionViewTable final : public ServerTable {
public:
    FunctionViewTable(std::unique_ptr<ServerConnection> connection, const std::string &table,
                      FunctionView view, std::vector<TFieldDef> fields)
        : ServerTable(std::move(connection), table,
                      fields[std::size_t(rowIdField(fields))].Name, fields, view.unique, {}, {}),
          view_(std::move(view))
    {
    }

    const FunctionView &view() const { return view_; }

    // Runs what the view asks to be run when it is opened: its opener's row
    // kept from the one statement that returns it, where the server has it.
    void RunOpened()
    {
        if (!view_.openedRowSql.empty()) {
            try {
                Result r = connection().run(view_.openedRowSql, {}, true);
                KeepOpener(r.get(), int(Fields().size()));
                return;
            } catch (const EDBEngineError &e) {
                // A table made before that function: the statement that it
                // has, and the search for the row after it.
                if (e.ErrorCode() != TDBErrorCode::NotSupported)
                    throw;
            }
        }
        if (!view_.openedSql.empty())
            connection().run(view_.openedSql, {}, true);
    }

    // Keeps the opener's row from the result of openedRowSql, whose first
    // `columns` columns are the view's.
    void KeepOpener(const PGresult *r, int columns)
    {
        if (libpq::PQntuples(r) != 1 || libpq::PQnfields(r) < columns)
            return;
        Row row;
        row.rowId = ReadInteger(r, 0, rowIdField(Fields()));
        for (int i = 0; i < columns; ++i)
            row.values.push_back(ReadValue(r, 0, i));
        opener_ = std::move(row);
        openedAt_ = std::chrono::steady_clock::now();
    }

    // The opener's row for the search of `key` in the unique field `field`,
    // when that is the first read since opening, made soon after it, and
    // the row holds that key. Taken once: every later read asks the server.
    std::optional<Row> TakeOpener(int field, const Value &key)
    {
        std::optional<Row> row = std::move(opener_);
        opener_.reset();
        if (!row || field < 0 || !isUnique(field)
            || std::chrono::steady_clock::now() - openedAt_ > kOpenerKept)
            return std::nullopt;
        if (KeyValue(Fields()[std::size_t(field)], key) != row->values[std::size_t(field)])
            return std::nullopt;
        return row;
    }

    void ForgetOpener() noexcept { opener_.reset(); }

    std::unique_ptr<Query> Prepare(const std::vector<int> &order,
                                   const data::FilterNode *filter) override
    {
        return std::make_unique<OpenerQuery>(*this, ServerTable::Prepare(order, filter), order,
                                             filter != nullptr);
    }

    std::optional<Row> Fetch(std::int64_t rowId) override
    {
        ForgetOpener();
        return ServerTable::Fetch(rowId);
    }

    std::int64_t Insert(const std::vector<Value> &values) override
    {
        ForgetOpener();
        Result r = call(view_.insert, 0, nullptr, values);
        return ReadInteger(r.get(), 0, 0);
    }

    void Update(std::int64_t rowId, const Row &original, const std::vector<Value> &values) override
    {
        ForgetOpener();
        Result r = call(view_.update, rowId, &original, values);
        if (const std::int64_t outcome = ReadInteger(r.get(), 0, 0); outcome != 0)
            RaiseRowNotWritten(FileName(), outcome == 2);
    }

    void Delete(std::int64_t rowId) override
    {
        ForgetOpener();
        Result r = call(view_.remove, rowId, nullptr, {});
        if (ReadInteger(r.get(), 0, 0) != 0)
            RaiseRowNotWritten(FileName(), true);
    }

    // What it allows is its server's to say, not a setting's.
    void WriteSetting(const std::string &, const std::optional<std::string> &) override
    {
        RefuseFeature(FileName(), TTableFeature::Settings);
    }

    bool HasFeature(TTableFeature feature) const override
    {
        return std::find(view_.features.begin(), view_.features.end(), feature)
               != view_.features.end();
    }

    SideTable &Side(const SideTableDef &definition) override
    {
        auto &side = sides_[definition.name];
        if (!side) {
            if (definition.keyed || view_.log.empty())
                side = std::make_unique<FunctionLog>(*this, std::string(), std::string(),
                                                     std::vector<std::string>());
            else
                side = std::make_unique<FunctionLog>(*this, qualified(view_.log), view_.logId,
                                                     view_.logColumns);
        }
        return *side;
    }

private:
    std::string qualified(const std::string &name) const
    {
        return QuoteIdent(view_.schema) + "." + QuoteIdent(name);
    }

    // Calls `function` for a write of `values`; `original`, in an update,
    // is what the edit started from.
    Result call(const FunctionCall &function, std::int64_t rowId, const Row *original,
                const std::vector<Value> &values)
    {
        std::vector<bool> written(Fields().size(), false);
        std::string sql = "SELECT " + qualified(function.function) + "(";
        std::vector<Param> params;
        for (const FunctionArgument &a : function.arguments) {
            const bool integer = a.type != "text";
            const auto field = std::size_t(a.field);
            switch (a.kind) {
            case FunctionArgument::RowId: params.push_back(IntParam(rowId)); break;
            case FunctionArgument::New:
                written[field] = true;
                params.push_back(paramOf(original && std::holds_alternative<std::monostate>(
                                                         values[field])
                                             ? original->values[field]
                                             : values[field],
                                         integer));
                break;
            case FunctionArgument::Old:
                params.push_back(paramOf(original ? original->values[field] : Value{}, integer));
                break;
            case FunctionArgument::Null: params.push_back({integer ? kInt8 : kText, std::nullopt});
            }
            sql += std::string(params.size() > 1 ? ", " : "") + "?::" + a.type;
        }
        // A value for a column that no argument carries would be lost: it
        // is refused rather than dropped.
        for (std::size_t i = 0; i < values.size() && i < written.size(); ++i) {
            const Value &v = values[i];
            const auto *text = std::get_if<std::string>(&v);
            if (!written[i] && !std::holds_alternative<std::monostate>(v) && !(text && text->empty()))
                Raise(TDBErrorCode::NotSupported, "Table '" + FileName() + "': its field '"
                                                      + Fields()[i].Name
                                                      + "' is not written through its rows");
        }
        return run(sql + ")", params);
    }

    // A row read longer ago than this is read again.
    static constexpr std::chrono::seconds kOpenerKept{1};

    FunctionView view_;
    std::map<std::string, std::unique_ptr<SideTable>> sides_;
    std::optional<Row> opener_;
    std::chrono::steady_clock::time_point openedAt_;
};

std::vector<Row> OpenerQuery::Range(const Row *from, bool forward, std::int64_t skip,
                                    std::int64_t limit)
{
    table_.ForgetOpener();
    return inner_->Range(from, forward, skip, limit);
}

std::optional<Row> OpenerQuery::Seek(const Value &key)
{
    if (std::optional<Row> row =
            table_.TakeOpener(filtered_ || order_.empty() ? -1 : order_.front(), key))
        return row;
    return inner_->Seek(key);
}

std::int64_t OpenerQuery::Count()
{
    table_.ForgetOpener();
    return inner_->Count();
}

std::int64_t OpenerQuery::Position(const Row &row)
{
    table_.ForgetOpener();
    return inner_->Position(row);
}

// The fields of a view whose description is `view`, named as the columns of
// `r`; none when `r` has not one column for each.
std::optional<std::vector<TFieldDef>> fieldsOf(const PGresult *r, const FunctionView &view)
{
    if (libpq::PQnfields(r) < int(view.types.size()))
        return std::nullopt;
    std::vector<TFieldDef> fields;
    for (std::size_t i = 0; i < view.types.size(); ++i) {
        TFieldDef field;
        field.Name = libpq::PQfname(r, int(i));
        field.DataType = view.types[i];
        fields.push_back(std::move(field));
    }
    return fields;
}

} // namespace

std::optional<FunctionView> ReadFunctionView(const std::string &schema, const std::string &view,
                                             const std::string &comment)
{
    for (const FunctionViewReader &reader : readers())
        if (std::optional<FunctionView> found = reader(schema, view, comment)) {
            found->schema = schema;
            found->view = view;
            return found;
        }
    return std::nullopt;
}

std::unique_ptr<Table> OpenFunctionView(std::unique_ptr<ServerConnection> connection,
                                        const std::string &tableName, const ServerLayout &layout)
{
    const FunctionView &view = *layout.functionView;
    std::vector<TFieldDef> fields = layout.fields;
    if (fields.size() != view.types.size() || view.unique.size() != view.types.size())
        throw EDBEngineError(TDBErrorCode::NotATable,
                             "Table '" + connection->name() + "' is not a table of this program: its"
                             " view has " + std::to_string(fields.size()) + " columns, where "
                             + std::to_string(view.types.size()) + " were looked for");
    for (std::size_t i = 0; i < fields.size(); ++i)
        fields[i].DataType = view.types[i];
    if (std::count(view.types.begin(), view.types.end(), ftAutoInc) != 1)
        throw EDBEngineError(TDBErrorCode::NotATable,
                             "Table '" + connection->name() + "': its view has no row id");
    auto table = std::make_unique<FunctionViewTable>(std::move(connection), tableName, view,
                                                     std::move(fields));
    table->RunOpened();
    return table;
}

std::unique_ptr<Table> OpenKnownFunctionView(std::unique_ptr<ServerConnection> &connection,
                                             const std::string &tableName,
                                             const FunctionView &view)
{
    if (view.openedRowSql.empty())
        return nullptr;
    // The schema beside the row: the person's search_path may lead the
    // table's name elsewhere than where the view was found.
    Result r;
    try {
        r = connection->run("SELECT o.*, pg_catalog.current_schema()::text FROM ("
                                + view.openedRowSql + ") o",
                            {}, true);
    } catch (const EDBEngineError &) {
        // Gone, changed or refused: the catalog says what it is now.
        return nullptr;
    }
    const int columns = int(view.types.size());
    std::optional<std::vector<TFieldDef>> fields = fieldsOf(r.get(), view);
    if (!fields || libpq::PQnfields(r.get()) != columns + 1)
        return nullptr;
    // With no row, the view's schema cannot be told: the catalog can.
    if (libpq::PQntuples(r.get()) != 1)
        return nullptr;
    const Value schema = ReadValue(r.get(), 0, columns);
    if (!std::holds_alternative<std::string>(schema) || std::get<std::string>(schema) != view.schema)
        return nullptr;
    auto table = std::make_unique<FunctionViewTable>(std::move(connection), tableName, view,
                                                     std::move(*fields));
    table->KeepOpener(r.get(), columns);
    return table;
}

} // namespace gatehold::engine::pg

namespace gatehold::engine {

void RegisterFunctionViews(FunctionViewReader reader)
{
    pg::readers().push_back(std::move(reader));
}

const FunctionView *FunctionViewOf(Table &table)
{
    const auto *view = dynamic_cast<pg::FunctionViewTable *>(&table);
    return view ? &view->view() : nullptr;
}

} // namespace gatehold::engine
