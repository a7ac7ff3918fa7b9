// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// What the benchmarks that speak to a PostgreSQL server themselves share:
// libpq's connection and result, owned, and two calls that raise on failure.

#include <libpq-fe.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace gatehold::bench {

struct PgConnDeleter {
    void operator()(PGconn *c) const noexcept { PQfinish(c); }
};
using Connection = std::unique_ptr<PGconn, PgConnDeleter>;

struct ResultDeleter {
    void operator()(PGresult *r) const noexcept { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

inline Connection Connect(const std::string &uri)
{
    Connection c(PQconnectdb(uri.c_str()));
    if (PQstatus(c.get()) != CONNECTION_OK)
        throw std::runtime_error("cannot connect: " + std::string(PQerrorMessage(c.get())));
    return c;
}

inline Result Exec(PGconn *c, const std::string &sql)
{
    Result r(PQexec(c, sql.c_str()));
    const ExecStatusType status = PQresultStatus(r.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error(sql.substr(0, 60) + "...: " + PQerrorMessage(c));
    return r;
}

// The login written by hand on the server-secured table `table`, as the
// person `uri` logs in as: the connection, then in one request (two
// statements, one round trip) the table's own trail call and his level.
inline int HandLogin(const std::string &uri, const std::string &table)
{
    const Connection c = Connect(uri);
    const Result r = Exec(c.get(), "SELECT \"" + table + "$record_login\"();"
                                   " SELECT \"Access\" FROM \"" + table
                                       + "\" WHERE \"User Name\" = session_user::text");
    if (PQntuples(r.get()) != 1)
        throw std::runtime_error("the hand-written login found no row of its person");
    return std::stoi(PQgetvalue(r.get(), 0, 0));
}

} // namespace gatehold::bench
