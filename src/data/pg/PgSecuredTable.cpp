// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// A server-secured table as the engine sees it: the view read as any server
// table is, and every write a call of the server's functions, which check
// the caller's level and write the trail themselves.

#include "PgSecured_p.h"

#include "DataSet.h"
#include "PgSchema_p.h"
#include "ServerSecured.h"
#include "ServerUri.h"
#include "Session.h"
#include "SqlText_p.h"
#include "Table.h"
#include "TableRules_p.h"

#include <memory>
#include <utility>

namespace gatehold::engine::pg {

namespace {

// The view's columns, in order.
enum Column { kUserName, kRealName, kPassword, kUserId, kAccess, kColumns };

class SecuredTable;

// The trail, which the server writes: read here, never written. The columns
// are those of the trail a table file keeps: time, OS user (here the login),
// host (the client's address), event, user name, detail.
class SecuredTrail final : public SideTable {
public:
    // `audit` is the trail's quoted server name, made by SecuredTable::object; `log` is false for
    // a keyed side table definition, whose From then returns no rows.
    SecuredTrail(ServerTable &owner, std::string audit, bool log)
        : owner_(owner), audit_(std::move(audit)), log_(log)
    {
    }

    // No entry is found by key, and each write below refuses with the lockout-and-trail feature:
    // the server alone writes the trail.
    std::optional<std::vector<Value>> Find(const Value &) override { return std::nullopt; }
    void Put(const std::vector<Value> &) override { refuse(); }
    void Remove(const Value &) override { refuse(); }
    void RemoveBelow(int, std::int64_t) override { refuse(); }
    void Append(const std::vector<Value> &, std::int64_t) override { refuse(); }

    // Reads the entries whose time, in whole seconds since the epoch, is at least `value`, lowest
    // id first. The first selected expression turns `at` into such seconds and is reused in the
    // WHERE clause, so a `value` of 1000 keeps entries at 1000.0 s and later. Each Row takes the
    // id as its row id and the six trail columns as its values.
    std::vector<Row> From(int column, std::int64_t value) override
    {
        std::vector<Row> rows;
        if (!log_)
            return rows;
        static const char *const kColumnsSql[] = {
            "pg_catalog.floor(pg_catalog.date_part('epoch', at))::bigint", "login", "client",
            "event", "user_name", "detail"};
        std::string columns;
        for (const char *c : kColumnsSql)
            columns += std::string(", ") + c;
        // Only column 0, the time, can be searched. This check comes after the !log_ return, so a
        // keyed trail returns no rows for any column.
        if (column != 0)
            Raise(TDBErrorCode::IOError, "Table '" + owner_.FileName()
                                             + "': its trail is read by time only");
        Result r = owner_.run("SELECT id" + columns + " FROM " + audit_ + " WHERE "
                                  + kColumnsSql[0] + " >= ? ORDER BY id",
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
    std::string audit_;
    bool log_;
};

class SecuredTable final : public ServerTable {
public:
    // The row id is the user id column, and the unique flags mark the user name and the user id.
    // prefix_ ends inside a quoted name: schema public and table users give `"public"."users$`,
    // and object("add") then gives `"public"."users$add"`.
    SecuredTable(std::unique_ptr<ServerConnection> connection, const std::string &table,
                 const std::string &schema, std::vector<TFieldDef> fields)
        : ServerTable(std::move(connection), table, fields[kUserId].Name, fields,
                      {true, false, false, true, false}, {}, {}),
          prefix_(QuoteIdent(schema) + "." )
    {
        prefix_ += QuoteIdent(table + "$");
        prefix_.pop_back(); // the closing quote, which each name adds back
    }

    // The server's object `suffix` of this table, quoted in full.
    std::string object(const std::string &suffix) const { return prefix_ + suffix + "\""; }

    // The add function takes the name, real name, access, the password's verifier and the user id,
    // never the plain password. The first cell of its result becomes the new row id.
    std::int64_t Insert(const std::vector<Value> &values) override
    {
        Result r = run("SELECT " + object("add") + "(?, ?, ?::integer, ?, ?)",
                       {text(values[kUserName]), text(values[kRealName]), integer(values[kAccess]),
                        verifierOf(values[kUserName], values[kPassword]),
                        integer(values[kUserId])});
        return ReadInteger(r.get(), 0, 0);
    }

    // An unset (monostate) field keeps its original value. The original name, real name and access
    // are sent along with the values to write. The verifier is made with the name to be written.
    // Outcome 0 means written; outcome 2 raises with true, and any other non-zero outcome raises
    // with false.
    void Update(std::int64_t rowId, const Row &original, const std::vector<Value> &values) override
    {
        const auto now = [&](Column c) -> const Value & {
            return std::holds_alternative<std::monostate>(values[c]) ? original.values[c]
                                                                     : values[c];
        };
        Result r = run("SELECT " + object("change")
                           + "(?, ?, ?, ?::integer, ?, ?, ?::integer, ?)",
                       {IntParam(rowId), text(original.values[kUserName]),
                        text(original.values[kRealName]), integer(original.values[kAccess]),
                        text(now(kUserName)), text(now(kRealName)), integer(now(kAccess)),
                        verifierOf(now(kUserName), values[kPassword])});
        if (const std::int64_t outcome = ReadInteger(r.get(), 0, 0); outcome != 0)
            RaiseRowNotWritten(FileName(), outcome == 2);
    }

    void Delete(std::int64_t rowId) override
    {
        Result r = run("SELECT " + object("remove") + "(?)", {IntParam(rowId)});
        // Any non-zero result from the remove function raises that the row was not written.
        if (ReadInteger(r.get(), 0, 0) != 0)
            RaiseRowNotWritten(FileName(), true);
    }

    // What it allows is set by its server's roles, not by settings.
    void WriteSetting(const std::string &, const std::optional<std::string> &) override
    {
        RefuseFeature(FileName(), TTableFeature::Settings);
    }

    // Only these two features are reported. IsSecuredTable tells these tables apart by
    // PersonalLogins.
    bool HasFeature(TTableFeature feature) const override
    {
        return feature == TTableFeature::ServerChecksPasswords
               || feature == TTableFeature::PersonalLogins;
    }

    // One trail per side table name, made on first request and kept in sides_. Every trail reads
    // the same audit object.
    SideTable &Side(const SideTableDef &definition) override
    {
        auto &side = sides_[definition.name];
        if (!side)
            side = std::make_unique<SecuredTrail>(*this, object("audit"), !definition.keyed);
        return *side;
    }

    // The flag travels as one byte, 1 or 0, as the bool parameter's value.
    void SetLogin(const std::string &userName, bool enabled)
    {
        run("SELECT " + object("set_login") + "(?, ?)",
            {Param{kText, userName}, Param{kBool, std::string(1, enabled ? '\1' : '\0')}});
    }

    // Called by OpenSecuredTable on each open. Unlike the writes above, it goes through the
    // connection's own run and takes no parameters.
    void RecordLogin() { connection().run("SELECT " + object("record_login") + "()", {}, true); }

private:
    // A value that is not a string, an unset one included, is sent as a null text. integer does
    // the same with a null bigint.
    static Param text(const Value &value)
    {
        if (const auto *s = std::get_if<std::string>(&value))
            return {kText, *s};
        return {kText, std::nullopt};
    }
    static Param integer(const Value &value)
    {
        if (const auto *i = std::get_if<std::int64_t>(&value))
            return IntParam(*i);
        return {kInt8, std::nullopt};
    }
    // A password given in the row, as the verifier the server stores.
    Param verifierOf(const Value &userName, const Value &password)
    {
        // No password, or an empty one, gives a null parameter, so an empty string never becomes a
        // verifier. A user name that is not a string makes the verifier for an empty name.
        const auto *plain = std::get_if<std::string>(&password);
        if (!plain || plain->empty())
            return {kText, std::nullopt};
        const auto *name = std::get_if<std::string>(&userName);
        return {kText, connection().verifier(name ? *name : std::string(), *plain)};
    }
    std::string prefix_;
    // The trails Side has made, by side table name. They live as long as the table.
    std::map<std::string, std::unique_ptr<SideTable>> sides_;
};

} // namespace

std::unique_ptr<Table> OpenSecuredTable(std::unique_ptr<ServerConnection> connection,
                                        const std::string &tableName, const ServerLayout &layout)
{
    // The view must have exactly five columns, in the order of Column. Any other count is refused
    // as not a table of this program, naming the count found.
    if (layout.fields.size() != kColumns)
        throw EDBEngineError(TDBErrorCode::NotATable,
                             "Table '" + connection->name()
                                 + "' is not a server-secured table of this program: its view has "
                                 + std::to_string(layout.fields.size()) + " columns");
    // Types are set by position, whatever the catalog gave: two strings, the password as a blob,
    // the user id as the auto-increment field and access as an integer.
    static const TFieldType kTypes[kColumns] = {ftString, ftString, ftBlob, ftAutoInc, ftInteger};
    std::vector<TFieldDef> fields = layout.fields;
    for (int i = 0; i < kColumns; ++i)
        fields[std::size_t(i)].DataType = kTypes[i];
    auto table = std::make_unique<SecuredTable>(std::move(connection), tableName, layout.schema,
                                                std::move(fields));
    // Every open records the login before the table is returned.
    table->RecordLogin();
    return table;
}

} // namespace gatehold::engine::pg

namespace gatehold {

using namespace engine;
using namespace engine::pg;

bool IsSecuredTable(TTable &table)
{
    return table.HasFeature(TTableFeature::PersonalLogins);
}

void SetPersonLogin(TTable &table, const std::string &userName, bool enabled)
{
    // Only a SecuredTable engine can change a login. Any other table is refused with the
    // PersonalLogins feature.
    auto *secured = dynamic_cast<SecuredTable *>(&data::EngineOf(table));
    if (!secured)
        RefuseFeature(data::EngineOf(table).FileName(), TTableFeature::PersonalLogins);
    secured->SetLogin(userName, enabled);
}

void ChangeOwnServerPassword(const std::string &uri, const std::string &tableName,
                             const std::string &userName, const std::string &oldPassword,
                             const std::string &newPassword)
{
    const std::string display = ServerTableName(uri, tableName);
    // A session of its own, which the server opens only for the old password.
    ServerConnection c(uri, display, Session->BusyTimeout(), {userName, oldPassword});
    // A table that SecuredRolePrefix does not find raises TableNotFound under the display name,
    // which leaves out the password.
    const std::optional<std::string> prefix = SecuredRolePrefix(c, tableName);
    if (!prefix)
        Raise(TDBErrorCode::TableNotFound,
              "Table '" + display + "' not found, or not a server-secured table");
    // The function is named in the session's current schema: schema public and table users call
    // `"public"."users$own_password"`. Only the verifier of the new password, made for userName,
    // is passed.
    Result schema = c.run("SELECT pg_catalog.current_schema()::text", {}, true);
    const std::string function = QuoteIdent(std::get<std::string>(ReadValue(schema.get(), 0, 0)))
                                 + "." + QuoteIdent(tableName + "$own_password");
    c.run("SELECT " + function + "(?)", {Param{kText, c.verifier(userName, newPassword)}}, true);
}

} // namespace gatehold
