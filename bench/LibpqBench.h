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

} // namespace gatehold::bench
