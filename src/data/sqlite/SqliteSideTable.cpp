// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// Side tables in a table file: plain SQLite tables beside "data", made at
// their first write.

#include "sqlite/SqliteSideTable_p.h"
#include "sqlite/SqliteValues_p.h"

#include "SqlText_p.h"

#include <map>
#include <memory>

namespace gatehold::sqlite {

namespace {

using engine::SideTableDef;
using engine::Value;

// ftString and any type not listed both fall through to TEXT.
const char *columnType(TFieldType type)
{
    switch (type) {
    case ftBlob: return "BLOB";
    case ftInteger:
    case ftAutoInc: return "INTEGER";
    case ftString: break;
    }
    return "TEXT";
}

class SqliteSideTable final : public engine::SideTable {
public:
    // name_ and columns_ are built once from def_. columns_ lists only the defined columns,
    // without the id that unkeyed tables add.
    SqliteSideTable(Connection &connection, engine::Table &owner, SideTableDef definition)
        : connection_(connection), owner_(owner), def_(std::move(definition)),
          name_(QuoteIdent(def_.name)), columns_(engine::SideColumnList(def_, false))
    {
    }

    void Make() override { make(); }

    // Reading never creates the table: before it exists, Find returns nullopt.
    std::optional<std::vector<Value>> Find(const Value &key) override
    {
        if (!exists())
            return std::nullopt;
        // cached keys prepared statements by their SQL text, so each call with the same text
        // reuses one statement.
        Statement &s = cached("SELECT " + columns_ + " FROM " + name_ + " WHERE " + column(0)
                              + " = ?");
        ResetGuard guard(s);
        // Column 0 is the key that Find, Put and Remove look rows up by.
        BindValue(s, def_.columns[0].type, key);
        if (!s.step())
            return std::nullopt;
        return readValues(s, 0);
    }

    void Put(const std::vector<Value> &row) override
    {
        // The table must exist before the INSERT is prepared, since SQLite does not prepare a
        // statement that names a missing table.
        make();
        std::string update;
        // For columns k, a, b this builds "a = excluded.a, b = excluded.b". A row whose key
        // already exists then has its other columns overwritten instead of failing.
        for (std::size_t i = 1; i < def_.columns.size(); ++i)
            update += (i > 1 ? ", " : "") + column(i) + " = excluded." + column(i);
        Statement &s = cached("INSERT INTO " + name_ + " (" + columns_ + ") VALUES ("
                              + engine::Marks(def_.columns.size()) + ") ON CONFLICT ("
                              + column(0) + ") DO UPDATE SET " + update);
        ResetGuard guard(s);
        bindRow(s, row);
        s.step();
    }

    void Remove(const Value &key) override
    {
        // Removing from a table never made does nothing and does not create it.
        if (!exists())
            return;
        Statement &s = cached("DELETE FROM " + name_ + " WHERE " + column(0) + " = ?");
        ResetGuard guard(s);
        BindValue(s, def_.columns[0].type, key);
        s.step();
    }

    void RemoveBelow(int column, std::int64_t value) override
    {
        if (!exists())
            return;
        // Deletes rows whose value in that column is strictly below value, bound as an integer.
        Statement &s = cached("DELETE FROM " + name_ + " WHERE " + this->column(column) + " < ?");
        ResetGuard guard(s);
        s.bindInt(value);
        s.step();
    }

    void RemoveWhere(int column, const Value &value) override
    {
        if (!exists())
            return;
        Statement &s = cached("DELETE FROM " + name_ + " WHERE " + this->column(column) + " = ?");
        ResetGuard guard(s);
        BindValue(s, def_.columns.at(std::size_t(column)).type, value);
        s.step();
    }

    void Append(const std::vector<Value> &row, std::int64_t keep) override
    {
        // The insert and the trim run in one transaction of the owner table, so both take effect
        // together.
        owner_.Transaction([&] {
            make();
            {
                Statement &s = cached("INSERT INTO " + name_ + " (" + columns_ + ") VALUES ("
                                      + engine::Marks(def_.columns.size()) + ")");
                ResetGuard guard(s);
                bindRow(s, row);
                s.step();
            }
            // The row id is never reused while the newest row stays, so the
            // oldest beyond `keep` are those numbered that far below it.
            const std::int64_t id = sqlite3_last_insert_rowid(connection_.get());
            // The trim runs only when the new id is a multiple of LogTrimStep(keep), not on every
            // append. If that step were 100 with keep 1000, then at id 5000 every row with id up
            // to 4000 goes, leaving ids 4001 to 5000.
            if (id % engine::LogTrimStep(keep) != 0)
                return;
            Statement &trim = cached("DELETE FROM " + name_ + " WHERE id <= ?");
            ResetGuard guard(trim);
            trim.bindInt(id - keep);
            trim.step();
        });
    }

    std::vector<engine::Row> From(int column, std::int64_t value) override
    {
        std::vector<engine::Row> rows;
        if (!exists())
            return rows;
        // The id is read as column 0, and the defined columns from column 1 on, in rising id
        // order.
        Statement &s = cached("SELECT id, " + columns_ + " FROM " + name_ + " WHERE "
                              + this->column(column) + " >= ? ORDER BY id");
        ResetGuard guard(s);
        s.bindInt(value);
        while (s.step())
            rows.push_back({s.columnInt(0), readValues(s, 1)});
        return rows;
    }

private:
    std::string column(std::size_t i) const
    {
        return engine::SideColumnName(def_.columns.at(i), false);
    }

    void bindRow(Statement &s, const std::vector<Value> &row) const
    {
        for (std::size_t i = 0; i < def_.columns.size(); ++i)
            BindValue(s, def_.columns[i].type, row.at(i));
    }

    std::vector<Value> readValues(const Statement &s, int first) const
    {
        std::vector<Value> values;
        for (std::size_t i = 0; i < def_.columns.size(); ++i)
            values.push_back(ReadValue(s, first + int(i)));
        return values;
    }

    // Whether the table is there: another program may have made it since this
    // one looked, and it is never dropped.
    bool exists()
    {
        // made_ only ever turns true, because a side table is never dropped. After that, no schema
        // lookup runs.
        if (made_)
            return true;
        Statement &s = cached("SELECT count(*) FROM sqlite_schema WHERE type = 'table'"
                              " AND name = ?");
        ResetGuard guard(s);
        s.bindText(def_.name);
        s.step();
        made_ = s.columnInt(0) != 0;
        return made_;
    }

    void make()
    {
        if (exists())
            return;
        // IF NOT EXISTS covers another connection having made the table between the exists() check
        // and here.
        std::string sql = "CREATE TABLE IF NOT EXISTS " + name_ + " (";
        if (!def_.keyed)
            sql += "id INTEGER PRIMARY KEY, "; // the row id: numbered by SQLite, rising
        // Every column is NOT NULL. In a keyed table the first column is the primary key;
        // otherwise the id column added above is.
        for (std::size_t i = 0; i < def_.columns.size(); ++i)
            sql += (i ? ", " : "") + column(i) + " " + columnType(def_.columns[i].type)
                   + (def_.keyed && i == 0 ? " PRIMARY KEY" : "") + " NOT NULL";
        // Not marked as made: a transaction that rolls back takes it away.
        connection_.exec((sql + ")").c_str());
    }

    Statement &cached(const std::string &sql)
    {
        // Each distinct SQL text is prepared once and kept for the side table's lifetime.
        auto it = statements_.find(sql);
        if (it == statements_.end())
            it = statements_.emplace(sql, std::make_unique<Statement>(connection_, sql)).first;
        return *it->second;
    }

    // A reference: the connection and the owner table must outlive this side table.
    Connection &connection_;
    engine::Table &owner_;
    const SideTableDef def_;
    const std::string name_, columns_;
    bool made_ = false;
    std::map<std::string, std::unique_ptr<Statement>> statements_;
};

} // namespace

std::unique_ptr<engine::SideTable> MakeSideTable(Connection &connection, engine::Table &owner,
                                                 engine::SideTableDef definition)
{
    // The side table keeps references to connection and owner, so both must outlive it.
    return std::make_unique<SqliteSideTable>(connection, owner, std::move(definition));
}

} // namespace gatehold::sqlite
