// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "PgSchema_p.h"

#include "FieldDefs_p.h"
#include "PgFunctionView_p.h"
#include "PgTable_p.h"
#include "ServerUri.h"
#include "Session.h"
#include "SqlText_p.h"
#include "Strings.h"
#include "Verifier_p.h"

#include <memory>
#include <string_view>
#include <utility>
#include <variant>

namespace gatehold::engine::pg {

namespace {

// ReadLayout refuses any table whose format key in gatehold_meta is not this number written as
// decimal text, and CreateServerTable writes it that way.
constexpr int kFormatVersion = 1;
constexpr const char *kFormatKey = "format-version";
constexpr const char *kVerifierKey = kPasswordVerifierKey;
// The identity column added when a definition has no ftAutoInc field. ReadLayout makes it the row
// id but lists no field for it, and CreateServerTable refuses a field of this name.
constexpr const char *kHiddenRowId = "gatehold_rowid";

// The columns of a table (or a view) in the connection's current schema, in
// order: name, type, whether it is an identity column, the collation of
// text, whether a unique index holds it alone; then, alike in every row, the
// relation's kind, its comment and the schema's name, which tell a
// view written through functions in the same round trip; and the side tables made in
// that schema so far, by name, joined by "/", so that they need not be
// looked for at every use.
constexpr const char *kColumnsSql =
    "SELECT a.attname::text, a.atttypid::bigint, a.attidentity <> '',"
    " (SELECT l.collname::text FROM pg_catalog.pg_collation l WHERE l.oid = a.attcollation),"
    // Whether the field alone holds each value once at most.
    " EXISTS (SELECT 1 FROM pg_catalog.pg_index i WHERE i.indrelid = c.oid AND i.indisunique"
    " AND i.indnatts = 1 AND i.indkey[0] = a.attnum AND i.indpred IS NULL"
    " AND i.indexprs IS NULL),"
    " c.relkind::text, pg_catalog.obj_description(c.oid, 'pg_class'),"
    " pg_catalog.current_schema()::text,"
    " (SELECT pg_catalog.string_agg(s.relname::text, '/') FROM pg_catalog.pg_class s"
    " WHERE s.relkind = 'r' AND s.relname LIKE 'gatehold\\_%' AND s.relnamespace ="
    " (SELECT n.oid FROM pg_catalog.pg_namespace n WHERE n.nspname = pg_catalog.current_schema()))"
    " FROM pg_catalog.pg_attribute a"
    " JOIN pg_catalog.pg_class c ON c.oid = a.attrelid"
    " WHERE c.relname = ? AND c.relkind IN ('r', 'p', 'v') AND c.relnamespace ="
    " (SELECT n.oid FROM pg_catalog.pg_namespace n WHERE n.nspname = pg_catalog.current_schema())"
    " AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum";

// The column definition of one field. Text takes the "C" collation, so it orders byte by byte as
// CheckServerTable expects. Text, bytea and integer columns are NOT NULL with a default, so a row
// written without them holds an empty value rather than NULL.
std::string fieldSql(const TFieldDef &field)
{
    const std::string name = QuoteIdent(field.Name);
    switch (field.DataType) {
    case ftString: return name + " text COLLATE \"C\" NOT NULL DEFAULT ''";
    case ftBlob: return name + " bytea NOT NULL DEFAULT ''::bytea";
    case ftInteger: return name + " bigint NOT NULL DEFAULT " + std::to_string(field.Default);
    // GENERATED ALWAYS: the server assigns the id, and this column becomes the table's primary key
    // and row id.
    case ftAutoInc: return name + " bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY";
    }
    return name;
}

// At most this many rows are named for each kind of damage.
constexpr int kRowsNamed = 10;

// The fields of each index on the table, joined by ";", with its uniqueness.
std::vector<TIndexDef> readIndexes(ServerConnection &c, const std::string &tableName)
{
    // unnest WITH ORDINALITY keeps the index's key columns in their order, so string_agg joins
    // them as "A;B" in the same order the definition lists them. Only the connection's current
    // schema is searched.
    Result r = c.run(
        "SELECT i.indisunique, (SELECT string_agg(a.attname::text, ';' ORDER BY k.n)"
        " FROM unnest(i.indkey) WITH ORDINALITY AS k(attnum, n) JOIN pg_catalog.pg_attribute a"
        " ON a.attrelid = i.indrelid AND a.attnum = k.attnum)"
        " FROM pg_catalog.pg_index i JOIN pg_catalog.pg_class c ON c.oid = i.indrelid"
        " WHERE c.relname = ? AND c.relnamespace = (SELECT n.oid FROM pg_catalog.pg_namespace n"
        " WHERE n.nspname = pg_catalog.current_schema())",
        {Param{kText, tableName}});
    std::vector<TIndexDef> indexes;
    for (int i = 0; i < libpq::PQntuples(r.get()); ++i) {
        const engine::Value fields = ReadValue(r.get(), i, 1);
        // A field list that comes back other than text, as when no key column matched an
        // attribute, is left out.
        if (const auto *names = std::get_if<std::string>(&fields))
            indexes.push_back({*names, ReadInteger(r.get(), i, 0) != 0});
    }
    return indexes;
}

} // namespace

// The password is dropped from the URI, so this name can stand in messages; e.g. a table "users"
// gives the bare URI, then "#users".
std::string ServerTableName(const std::string &uri, const std::string &tableName)
{
    return ServerUriWithoutPassword(uri) + "#" + tableName;
}

// Reads the layout from one catalog round trip. Columns 5 to 8 are alike in every row, so only row
// 0 is read for them. Views leave at the view branch with names only, and tables go on to
// gatehold_meta and a second pass over the columns.
ServerLayout ReadLayout(ServerConnection &c, const std::string &tableName)
{
    // Every call throws, so code after a call of it runs only when its check passed.
    const auto notATable = [&](const std::string &why) {
        throw EDBEngineError(TDBErrorCode::NotATable,
                             "Table '" + c.name() + "' is not a Gatehold table: " + why);
    };
    Result columns = c.run(kColumnsSql, {Param{kText, tableName}}, true);
    const int count = libpq::PQntuples(columns.get());
    // No row means no table, partitioned table or view of that name in the current schema.
    if (count == 0)
        Raise(TDBErrorCode::TableNotFound, "Table '" + c.name() + "' not found");
    if (std::get<std::string>(ReadValue(columns.get(), 0, 5)) == "v") {
        // A view is a table when its maker tells it by its comment; its
        // facts are then the maker's, not gatehold_meta's.
        ServerLayout layout;
        const Value comment = ReadValue(columns.get(), 0, 6);
        // The schema of column 7 and the comment (empty when NULL) go to the registered readers.
        // With none knowing the view, it is refused as a view.
        layout.functionView = ReadFunctionView(
            std::get<std::string>(ReadValue(columns.get(), 0, 7)), tableName,
            std::holds_alternative<std::string>(comment) ? std::get<std::string>(comment)
                                                         : std::string());
        if (!layout.functionView)
            notATable("it is a view");
        // Only names are kept here; OpenFunctionView gives each field its type from the view's
        // description.
        for (int i = 0; i < count; ++i) {
            TFieldDef field;
            field.Name = std::get<std::string>(ReadValue(columns.get(), i, 0));
            layout.fields.push_back(std::move(field));
        }
        return layout;
    }
    Result meta;
    try {
        meta = c.run("SELECT key, value FROM gatehold_meta WHERE table_name = ?",
                     {Param{kText, tableName}}, true);
    } catch (const EDBEngineError &e) {
        // Only a missing gatehold_meta becomes NotATable; any other failure goes up as it is.
        if (e.ErrorCode() != TDBErrorCode::TableNotFound)
            throw;
        notATable("the server has no gatehold_meta table");
    }
    ServerLayout layout;
    std::string format;
    // Keys are sorted into the format, the verifier, the protected mark, and settings for
    // everything else. gatehold_meta as CreateServerTable makes it has the primary key
    // (table_name, key), which holds each key once per table.
    for (int i = 0; i < libpq::PQntuples(meta.get()); ++i) {
        const std::string key = std::get<std::string>(ReadValue(meta.get(), i, 0));
        const std::string value = std::get<std::string>(ReadValue(meta.get(), i, 1));
        if (key == kFormatKey)
            format = value;
        else if (key == kVerifierKey) {
            // Any seat of a shared table can write it: its costs are checked
            // before any program runs them.
            if (const std::string problem = engine::ArgonParametersProblem(value);
                !problem.empty())
                throw EDBEngineError(TDBErrorCode::NotATable, "Table '" + c.name()
                                         + "' is damaged: its password verifier " + problem);
            layout.verifier = value;
        }
        else if (key == kProtectedMarkKey)
            layout.markedProtected = true;
        else
            layout.settings[key] = value;
    }
    // An empty format means gatehold_meta has no format row for this table name.
    if (format.empty())
        notATable("gatehold_meta does not list it");
    // Compared as text: "01" is refused as well as "2".
    if (format != std::to_string(kFormatVersion))
        notATable("format version " + format + ", where this program reads "
                  + std::to_string(kFormatVersion));
    // Types are told by their oid. Any other type, or a second identity column, makes the table
    // refused.
    for (int i = 0; i < count; ++i) {
        const std::string name = std::get<std::string>(ReadValue(columns.get(), i, 0));
        const Oid type = Oid(ReadInteger(columns.get(), i, 1));
        const bool identity = ReadInteger(columns.get(), i, 2) != 0;
        if (identity) {
            if (!layout.rowId.empty())
                notATable("more than one identity column");
            layout.rowId = name;
            // The hidden row id is skipped before collations and unique are pushed, so those two
            // vectors stay aligned index by index with fields.
            if (name == kHiddenRowId)
                continue;
        }
        TFieldDef field;
        field.Name = name;
        switch (type) {
        case kInt8:
        case kInt4:
        // An integer identity column becomes the ftAutoInc field, so a table made with an
        // ftAutoInc field reads back with it.
        case kInt2: field.DataType = identity ? ftAutoInc : ftInteger; break;
        case kText:
        case kVarchar: field.DataType = ftString; break;
        case kBytea: field.DataType = ftBlob; break;
        default: notATable("field '" + name + "' has a type this program does not read");
        }
        if (identity && field.DataType != ftAutoInc)
            notATable("identity column '" + name + "' is not an integer");
        const Value collation = ReadValue(columns.get(), i, 3);
        // A collation is kept for text fields only; other fields, or a NULL collation, get an
        // empty string.
        layout.collations.push_back(field.DataType == ftString
                                            && std::holds_alternative<std::string>(collation)
                                        ? std::get<std::string>(collation)
                                        : std::string());
        layout.unique.push_back(ReadInteger(columns.get(), i, 4) != 0);
        layout.fields.push_back(std::move(field));
    }
    if (layout.rowId.empty())
        notATable("it has no identity column");
    // Names joined by "/" are split; e.g. "gatehold_a/gatehold_b" adds "gatehold_a" in the loop
    // and "gatehold_b" after it. gatehold_meta matches the pattern too. NULL (no match) adds
    // nothing.
    if (const Value side = ReadValue(columns.get(), 0, 8); std::holds_alternative<std::string>(side)) {
        std::string_view names = std::get<std::string>(side);
        for (std::size_t slash; (slash = names.find('/')) != names.npos; names.remove_prefix(slash + 1))
            layout.sideTables.emplace(names.substr(0, slash));
        layout.sideTables.emplace(names);
    }
    return layout;
}

// Creates the table, its indexes, its gatehold_meta rows and, through `fill`, its first rows in
// one transaction. Any exception rolls all of it back and is thrown on.
void CreateServerTable(const TableAddress &address, const TTableDef &definition,
                       const std::string &verifier, const std::function<void(Table &)> &fill)
{
    const std::string &uri = address.location;
    const std::string &tableName = address.tableName;
    const std::string display = ServerTableName(uri, tableName);
    CheckDefinition(display, definition);
    // A NUL could not be carried in the statement's text, so it is refused with the empty name.
    if (tableName.empty() || tableName.find('\0') != std::string::npos)
        throw EDatabaseError("Cannot create table '" + display + "': not a table name");
    for (const TFieldDef &f : definition.Fields)
        if (SameText(f.Name, kHiddenRowId))
            throw EDatabaseError("Cannot create table '" + display + "': '" + f.Name
                                 + "' cannot be a field name");

    // The connection is held through a unique_ptr so it can be handed to the table that `fill`
    // writes through; `c` stays valid either way, as the connection object itself is not moved.
    auto connection =
        std::make_unique<ServerConnection>(uri, display, Session->BusyTimeout(), address.login);
    ServerConnection &c = *connection;
    // Found out before anything is written; CREATE TABLE still refuses a
    // table that appears meanwhile.
    if (libpq::PQntuples(c.run(kColumnsSql, {Param{kText, tableName}}).get()) > 0)
        Raise(TDBErrorCode::TableExists, "Cannot create table '" + display + "': it exists");

    const std::string table = QuoteIdent(tableName);
    // e.g. fields Name (string) and Age (integer) give "gatehold_rowid" bigint GENERATED ALWAYS AS
    // IDENTITY PRIMARY KEY, "Name" text …, "Age" bigint …, with the hidden id first.
    std::string rowId = kHiddenRowId;
    std::string create;
    for (const TFieldDef &f : definition.Fields) {
        create += (create.empty() ? "" : ", ") + fieldSql(f);
        if (f.DataType == ftAutoInc)
            rowId = f.Name;
    }
    if (rowId == kHiddenRowId)
        create = QuoteIdent(kHiddenRowId) + " bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY, "
                 + create;
    // Holds the connection once the rows are written, until the end.
    std::unique_ptr<ServerTable> made;
    try {
        // PostgreSQL runs CREATE TABLE and CREATE INDEX inside a transaction, so a failure
        // anywhere below leaves neither table nor facts behind.
        c.exec("BEGIN");
        c.exec("CREATE TABLE IF NOT EXISTS gatehold_meta (table_name text COLLATE \"C\" NOT NULL,"
               " key text COLLATE \"C\" NOT NULL, value text NOT NULL,"
               " PRIMARY KEY (table_name, key))");
        c.exec(kMakeHolds);
        c.exec("CREATE TABLE " + table + " (" + create + ")");
        // Empty values first, as the queries order them. A row id after the
        // fields of an index that is not unique serves the order in full.
        for (const TIndexDef &index : definition.Indexes) {
            // e.g. a non-unique index on "Name;Age" becomes ("Name" NULLS FIRST, "Age" NULLS
            // FIRST, "gatehold_rowid"), the shape CheckServerTable accepts as Fields + ";" + row
            // id. Unique indexes get no row id.
            std::string columns;
            for (const std::string &field : data::SplitFieldNames(index.Fields)) {
                const int at = data::FindFieldDef(definition.Fields, field);
                columns += (columns.empty() ? "" : ", ")
                           + QuoteIdent(definition.Fields[std::size_t(at)].Name) + " NULLS FIRST";
            }
            if (!index.Unique)
                columns += ", " + QuoteIdent(rowId);
            c.exec(std::string("CREATE ") + (index.Unique ? "UNIQUE " : "") + "INDEX ON " + table
                   + " (" + columns + ")");
        }
        // Facts left behind by a table dropped by other means give way.
        c.run("DELETE FROM gatehold_meta WHERE table_name = ?", {Param{kText, tableName}});
        const std::string insert =
            "INSERT INTO gatehold_meta (table_name, key, value) VALUES (?, ?, ?)";
        c.run(insert, {Param{kText, tableName}, Param{kText, kFormatKey},
                       Param{kText, std::to_string(kFormatVersion)}});
        // The protected mark is written only with a verifier. ReadLayout sets markedProtected from
        // the key's presence, whatever its value.
        if (!verifier.empty()) {
            c.run(insert, {Param{kText, tableName}, Param{kText, kVerifierKey},
                           Param{kText, verifier}});
            c.run(insert, {Param{kText, tableName}, Param{kText, kProtectedMarkKey},
                           Param{kText, "1"}});
        }
        // The first rows go in with the table, in the same transaction.
        if (fill) {
            // A field counts as unique only when a unique index has that one field. This matches
            // the single-column EXISTS test in kColumnsSql, so "A;B" makes neither unique.
            std::vector<bool> unique;
            for (const TFieldDef &f : definition.Fields) {
                bool alone = false;
                for (const TIndexDef &index : definition.Indexes)
                    alone = alone || (index.Unique && SameText(index.Fields, f.Name));
                unique.push_back(alone);
            }
            made = std::make_unique<ServerTable>(std::move(connection), tableName, rowId,
                                                 definition.Fields, std::move(unique), verifier,
                                                 std::map<std::string, std::string>());
            // `fill` writes inside the open transaction, so its rows commit with the table, or
            // vanish with it when it throws.
            fill(*made);
        }
        c.exec("COMMIT");
    } catch (...) {
        c.rollback();
        throw;
    }
}

// Returns the problems found, empty for none. A table that ReadLayout refuses gives its message as
// the only problem, and any other error is thrown.
std::vector<std::string> CheckServerTable(const TableAddress &address, const TTableDef &needs)
{
    const std::string &uri = address.location;
    const std::string &tableName = address.tableName;
    const std::string display = ServerTableName(uri, tableName);
    ServerConnection c(uri, display, Session->BusyTimeout(), address.login);
    ServerLayout layout;
    try {
        layout = ReadLayout(c, tableName);
    } catch (const EDBEngineError &e) {
        if (e.ErrorCode() != TDBErrorCode::NotATable)
            throw;
        return {e.Message()};
    }
    // The server's functions keep a view they write whole.
    if (layout.functionView)
        return {};
    std::vector<std::string> problems;
    // Marked protected but without a verifier: the verifier row is gone while the mark stays.
    if (layout.markedProtected && layout.verifier.empty())
        problems.push_back(kVerifierMissingProblem);
    const std::string table = QuoteIdent(tableName);
    const std::string rowId = QuoteIdent(layout.rowId);
    // Rows are named by their row id, which a users table shows as UserId.
    const auto report = [&](const Result &r, const std::string &problem, bool showValue) {
        for (int i = 0; i < libpq::PQntuples(r.get()); ++i) {
            if (i == kRowsNamed) {
                problems.push_back("more rows where " + problem);
                return;
            }
            problems.push_back("row " + std::to_string(ReadInteger(r.get(), i, 0)) + ": " + problem
                               + (showValue ? ": " + std::to_string(ReadInteger(r.get(), i, 1))
                                            : ""));
        }
    };
    // This pass checks the data of fields that exist; a missing field is left to FieldProblem in
    // the next pass.
    for (const TFieldDef &need : needs.Fields) {
        const int index = data::FindFieldDef(layout.fields, need.Name);
        if (index < 0)
            continue;
        const TFieldDef &field = layout.fields[std::size_t(index)];
        const std::string name = QuoteIdent(field.Name);
        // Columns made by CreateServerTable are NOT NULL, but a table made by other means may hold
        // NULLs, which the queries order first.
        report(c.run("SELECT " + rowId + " FROM " + table + " WHERE " + name + " IS NULL ORDER BY "
                         + rowId + " LIMIT ?",
                     {IntParam(kRowsNamed + 1)}),
               data::EmptyValueProblem(need), false);
        // Ranges are checked only on integer columns and only when the need has a range.
        if (data::HasRange(need) && field.DataType == ftInteger)
            report(c.run("SELECT " + rowId + ", " + name + " FROM " + table + " WHERE " + name
                             + " < ? OR " + name + " > ? ORDER BY " + rowId + " LIMIT ?",
                         {IntParam(need.Min), IntParam(need.Max), IntParam(kRowsNamed + 1)}),
                   data::OutOfRangeProblem(need), true);
    }
    for (const TFieldDef &need : needs.Fields) {
        if (std::string problem = data::FieldProblem(layout.fields, need); !problem.empty()) {
            problems.push_back(std::move(problem));
            continue;
        }
        // Other collations order names as the server's language rules do,
        // not as a table file does.
        const std::size_t index = std::size_t(data::FindFieldDef(layout.fields, need.Name));
        const std::string &collation = layout.collations[index];
        // An empty collation (a non-text field) passes, as do "C" and "POSIX", which order byte by
        // byte.
        if (!collation.empty() && collation != "C" && collation != "POSIX")
            problems.push_back("'" + need.Name + "' orders by the collation '" + collation
                               + "', not byte by byte (\"C\")");
    }
    // The indexes that serve an order end with the row id, which breaks ties.
    const std::vector<TIndexDef> indexes = readIndexes(c, tableName);
    // An index meets a need when its fields match, alone or followed by the row id. A unique need
    // takes only a unique index, while a unique index also meets a non-unique need. E.g. need
    // "Name" finds "Name;gatehold_rowid".
    for (const TIndexDef &need : needs.Indexes) {
        bool found = false;
        for (const TIndexDef &index : indexes)
            found = found
                    || ((SameText(index.Fields, need.Fields)
                         || SameText(index.Fields, need.Fields + ";" + layout.rowId))
                        && (index.Unique || !need.Unique));
        if (!found)
            problems.push_back(std::string("lacks ") + (need.Unique ? "a unique" : "an")
                               + " index on '" + need.Fields + "'");
    }
    return problems;
}

} // namespace gatehold::engine::pg
