// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// Side tables on a server, and ServerTable::Side, which makes them.

#include "PgTable_p.h"

#include "SqlText_p.h"

#include <memory>
#include <optional>
#include <utility>

namespace gatehold::engine::pg {

namespace {

// A side table on the server: one table of its name for every table there,
// each row marked with its table's name.
class ServerSideTable final : public SideTable {
public:
    // `made`: opening the table found this one there.
    ServerSideTable(ServerTable &owner, SideTableDef definition, bool made)
        : owner_(owner), def_(std::move(definition)), name_(QuoteIdent(def_.name)),
          columns_(SideColumnList(def_, true)),
          scope_(" WHERE table_name = ?"), made_(made)
    {
    }

    void Make() override { owner_.Transaction([&] { make(); }); }

    std::optional<std::vector<Value>> Find(const Value &key) override
    {
        if (!exists())
            return std::nullopt;
        // Inside a transaction, held until it writes it; outside, a lock
        // would end with the statement.
        const bool held = owner_.connection().inTransaction();
        std::string &sql = findSql_[held ? 1 : 0];
        if (sql.empty())
            sql = "SELECT " + columns_ + " FROM " + name_ + scope_ + " AND " + column(0) + " = ?"
                  + (held ? " FOR UPDATE" : "");
        Result r = owner_.run(sql, {owner_.nameParam(), param(0, key)});
        if (libpq::PQntuples(r.get()) == 0)
            return std::nullopt;
        return readValues(r.get(), 0, 0);
    }

    void Put(const std::vector<Value> &row) override
    {
        owner_.Transaction([&] {
            make();
            std::string update;
            for (std::size_t i = 1; i < def_.columns.size(); ++i)
                update += (i > 1 ? ", " : "") + column(i) + " = excluded." + column(i);
            owner_.run("INSERT INTO " + name_ + " (table_name, " + columns_ + ") VALUES ("
                           + Marks(def_.columns.size() + 1) + ") ON CONFLICT (table_name, "
                           + column(0) + ") DO UPDATE SET " + update,
                       params(row));
        });
    }

    void Remove(const Value &key) override
    {
        if (exists())
            owner_.run("DELETE FROM " + name_ + scope_ + " AND " + column(0) + " = ?",
                       {owner_.nameParam(), param(0, key)});
    }

    void RemoveBelow(int column, std::int64_t value) override
    {
        if (exists())
            owner_.run("DELETE FROM " + name_ + scope_ + " AND " + this->column(column) + " < ?",
                       {owner_.nameParam(), IntParam(value)});
    }

    void RemoveWhere(int column, const Value &value) override
    {
        if (exists())
            owner_.run("DELETE FROM " + name_ + scope_ + " AND " + this->column(column) + " = ?",
                       {owner_.nameParam(), param(std::size_t(column), value)});
    }

    void Append(const std::vector<Value> &row, std::int64_t keep) override
    {
        // Made and alone, the entry is one statement, committed on its own;
        // the trim that it may call for follows in a transaction of its own.
        if (!made_ || owner_.connection().inTransaction()) {
            owner_.Transaction([&] {
                make();
                if (append(row, keep))
                    trim(keep);
            });
        } else if (append(row, keep)) {
            owner_.Transaction([&] { trim(keep); });
        }
    }

    std::vector<Row> From(int column, std::int64_t value) override
    {
        std::vector<Row> rows;
        if (!exists())
            return rows;
        Result r = owner_.run("SELECT id, " + columns_ + " FROM " + name_ + scope_ + " AND "
                                  + this->column(column) + " >= ? ORDER BY id",
                              {owner_.nameParam(), IntParam(value)});
        for (int i = 0; i < libpq::PQntuples(r.get()); ++i)
            rows.push_back({ReadInteger(r.get(), i, 0), readValues(r.get(), i, 1)});
        return rows;
    }

private:
    std::string column(std::size_t i) const { return SideColumnName(def_.columns.at(i), true); }

    // Appends the row. The ids are shared by every table on the server, so
    // the rows beyond `keep` are counted, not computed from the newest id;
    // counting reads `keep` index entries. So the log is trimmed only when
    // the new id passes a multiple of `step` beyond this table's previous
    // entry, which happens at least once every `step` entries of it: then
    // it returns true.
    //
    // This program's own previous entry is no later than the table's: when
    // no multiple lies between it and the new id, none lies between the
    // table's previous entry and the new id either, and the entry alone is
    // written. Only past a multiple (once in `step` ids at most), or at the
    // first entry, is the table's previous entry looked for. An entry
    // written inside a transaction may yet be rolled back: it is not kept
    // as this program's own, the one before it is.
    bool append(const std::vector<Value> &row, std::int64_t keep)
    {
        const std::int64_t step = LogTrimStep(keep);
        const bool alone = !owner_.connection().inTransaction();
        if (!lastId_) {
            Result r = owner_.run("INSERT INTO " + name_ + " (table_name, " + columns_
                                      + ") VALUES (" + Marks(def_.columns.size() + 1)
                                      + ") RETURNING id, (SELECT max(p.id) FROM " + name_
                                      + " p WHERE p.table_name = ?)",
                                  withName(params(row)));
            const std::int64_t id = ReadInteger(r.get(), 0, 0);
            if (alone)
                lastId_ = id;
            return !libpq::PQgetisnull(r.get(), 0, 1)
                   && id / step != ReadInteger(r.get(), 0, 1) / step;
        }
        if (insertSql_.empty())
            insertSql_ = "INSERT INTO " + name_ + " (table_name, " + columns_ + ") VALUES ("
                         + Marks(def_.columns.size() + 1) + ") RETURNING id";
        Result r = owner_.run(insertSql_, params(row));
        const std::int64_t id = ReadInteger(r.get(), 0, 0);
        const std::int64_t mine = *lastId_;
        if (alone)
            lastId_ = id;
        if (id / step == mine / step)
            return false;
        // Entries that others committed since, with a lower id, may only
        // bring the previous one closer: a multiple between it and the new
        // id is still there.
        Result previous = owner_.run("SELECT max(id) FROM " + name_ + scope_ + " AND id < ?",
                                     {owner_.nameParam(), IntParam(id)});
        return !libpq::PQgetisnull(previous.get(), 0, 0)
               && id / step != ReadInteger(previous.get(), 0, 0) / step;
    }

    // Drops the rows beyond the newest `keep`. Programs whose entries were
    // not yet committed when the others wrote theirs pass the same multiple:
    // one trims, and the others leave it to him rather than wait to delete
    // the same rows.
    void trim(std::int64_t keep)
    {
        Result mine = owner_.run(
            "SELECT pg_catalog.pg_try_advisory_xact_lock(pg_catalog.hashtextextended(?, 0))",
            {Param{kText, def_.name + " trim " + *owner_.nameParam().bytes}});
        if (ReadInteger(mine.get(), 0, 0) == 0)
            return;
        owner_.run("DELETE FROM " + name_ + scope_ + " AND id <= (SELECT id FROM " + name_
                       + scope_ + " ORDER BY id DESC OFFSET ? LIMIT 1)",
                   {owner_.nameParam(), owner_.nameParam(), IntParam(keep)});
    }

    Param param(std::size_t i, const Value &value) const
    {
        return FieldParam({def_.columns.at(i).name, def_.columns.at(i).type}, value);
    }

    std::vector<Param> withName(std::vector<Param> params) const
    {
        params.push_back(owner_.nameParam());
        return params;
    }

    std::vector<Param> params(const std::vector<Value> &row) const
    {
        std::vector<Param> params;
        params.reserve(def_.columns.size() + 2); // and the name withName adds
        params.push_back(owner_.nameParam());
        for (std::size_t i = 0; i < def_.columns.size(); ++i)
            params.push_back(param(i, row.at(i)));
        return params;
    }

    std::vector<Value> readValues(const PGresult *r, int row, int first) const
    {
        std::vector<Value> values;
        for (std::size_t i = 0; i < def_.columns.size(); ++i)
            values.push_back(ReadValue(r, row, first + int(i)));
        return values;
    }

    // Whether the table is there, beside gatehold_meta: another program may
    // have made it since this one looked, and it is never dropped.
    bool exists()
    {
        if (made_)
            return true;
        Result r = owner_.run("SELECT pg_catalog.to_regclass(?) IS NOT NULL",
                              {Param{kText, def_.name}});
        made_ = ReadInteger(r.get(), 0, 0) != 0;
        return made_;
    }

    // Made inside the caller's transaction, and not marked as made: a
    // transaction that rolls back takes it away. Two programs making it at
    // once would collide in the catalog, so the second waits for the first.
    void make()
    {
        if (exists())
            return;
        owner_.run("SELECT pg_catalog.pg_advisory_xact_lock(pg_catalog.hashtextextended(?, 0))",
                   {Param{kText, def_.name}});
        std::string sql = "CREATE TABLE IF NOT EXISTS " + name_
                          + " (table_name text COLLATE \"C\" NOT NULL";
        if (!def_.keyed)
            sql += ", id bigint GENERATED ALWAYS AS IDENTITY";
        for (std::size_t i = 0; i < def_.columns.size(); ++i)
            sql += ", " + column(i) + " " + columnType(def_.columns[i].type) + " NOT NULL";
        owner_.exec(sql + ", PRIMARY KEY (table_name, " + (def_.keyed ? column(0) : "id") + "))");
        // What holds a count while it is written (ServerTable::Hold), made
        // with the counts by whoever turns them on, for a table made before
        // it was made with every table.
        owner_.exec(kMakeHolds);
    }

    static const char *columnType(TFieldType type)
    {
        switch (type) {
        case ftBlob: return "bytea";
        case ftInteger:
        case ftAutoInc: return "bigint";
        case ftString: break;
        }
        return "text";
    }

    ServerTable &owner_;
    const SideTableDef def_;
    const std::string name_, columns_, scope_;
    bool made_ = false;
    // The id of this program's newest entry, once it has written one.
    std::optional<std::int64_t> lastId_;
    // The statements written for each entry and search, once written: Find's
    // outside a transaction and inside one, and the entry's INSERT.
    std::string findSql_[2], insertSql_;
};

} // namespace

SideTable &ServerTable::Side(const SideTableDef &definition)
{
    std::unique_ptr<SideTable> &side = sideTables_[definition.name];
    if (!side)
        side = std::make_unique<ServerSideTable>(*this, definition,
                                                 sideTablesFound_.contains(definition.name));
    return *side;
}

} // namespace gatehold::engine::pg
