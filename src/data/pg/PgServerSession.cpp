// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// ServerSession: the layers above run their own SQL on a server through the
// engine's connection, so that they never see libpq.

#include "ServerSession_p.h"

#include "PgSchema_p.h"
#include "PgTable_p.h"
#include "Session.h"

namespace gatehold::engine {

using namespace pg;

namespace {

// Strings become text parameters and integers bigint ones. Any other value, an unset one among
// them, is sent as a null text.
Param paramOf(const Value &value)
{
    if (const auto *s = std::get_if<std::string>(&value))
        return {kText, *s};
    if (const auto *i = std::get_if<std::int64_t>(&value))
        return IntParam(*i);
    return {kText, std::nullopt};
}

} // namespace

// Owns a connection of its own, named as ServerTableName gives it, with the session's busy timeout
// and the given login.
ServerSession::ServerSession(const std::string &location, const std::string &tableName,
                             const Credentials &login)
    : owned_(std::make_unique<ServerConnection>(location, ServerTableName(location, tableName),
                                                Session->BusyTimeout(), login)),
      c_(owned_.get())
{
}

// Borrows the connection: owned_ stays empty, so the connection must outlive this session.
ServerSession::ServerSession(ServerConnection &shared) : c_(&shared) {}

// Null for a table that is not a ServerTable. Otherwise the session runs its SQL on that table's
// own connection.
std::unique_ptr<ServerSession> ServerSession::Of(Table &table)
{
    auto *server = dynamic_cast<ServerTable *>(&table);
    if (!server)
        return nullptr;
    return std::unique_ptr<ServerSession>(new ServerSession(server->connection()));
}

ServerSession::~ServerSession() = default;

const std::string &ServerSession::Name() const
{
    return c_->name();
}

// Each result cell is read into a Value, row by row and column by column.
std::vector<std::vector<Value>> ServerSession::Run(const std::string &sql,
                                                   const std::vector<Value> &params)
{
    std::vector<Param> bound;
    for (const Value &value : params)
        bound.push_back(paramOf(value));
    Result r = c_->run(sql, bound, true);
    std::vector<std::vector<Value>> rows;
    for (int i = 0; i < libpq::PQntuples(r.get()); ++i) {
        std::vector<Value> row;
        for (int column = 0; column < libpq::PQnfields(r.get()); ++column)
            row.push_back(ReadValue(r.get(), i, column));
        rows.push_back(std::move(row));
    }
    return rows;
}

// The first cell of the first row, or an empty Value when the query gives no rows or no columns.
Value ServerSession::One(const std::string &sql, const std::vector<Value> &params)
{
    std::vector<std::vector<Value>> rows = Run(sql, params);
    if (rows.empty() || rows[0].empty())
        return {};
    return std::move(rows[0][0]);
}

// Exec, Transaction and Verifier pass straight to the connection.
void ServerSession::Exec(const std::string &sql)
{
    c_->exec(sql);
}

void ServerSession::Transaction(const std::function<void()> &writes)
{
    c_->transaction(writes);
}

std::string ServerSession::Verifier(const std::string &role, const std::string &password) const
{
    return c_->verifier(role, password);
}

} // namespace gatehold::engine
