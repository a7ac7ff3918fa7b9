// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// One session with a PostgreSQL server, as every server table holds one.

#include "PgValues_p.h"

#include "Engine.h"

#include "pg/LibPq_p.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace gatehold::engine::pg {

// One session with the server. Statements run again and again are prepared
// once, named after their text and parameter types.
class ServerConnection {
public:
    // `displayName` names the table in its messages; a row another session
    // holds locked is waited for up to `lockTimeoutMs`.
    // `login`, when given, is the person's own, and stands over the URI's.
    ServerConnection(const std::string &uri, std::string displayName, int lockTimeoutMs,
                     const Credentials &login = {});
    ~ServerConnection();
    ServerConnection(const ServerConnection &) = delete;
    ServerConnection &operator=(const ServerConnection &) = delete;

    const std::string &name() const { return name_; }

    // Runs `sql`, whose marks "?" are numbered here in order, outside quotes.
    // A session the server dropped (a restart, an administrator, a network
    // that went away while the program sat idle) is opened again before
    // the next statement outside a transaction. A read that meets the drop
    // is asked once more on the new session; a write is not, since it may
    // have landed before the session was lost: its error says so.
    Result run(const std::string &sql, const std::vector<Param> &params, bool once = false);

    // A statement without parameters, run once.
    void exec(const std::string &sql);

    bool inTransaction() const noexcept { return inTransaction_; }

    // Runs `writes` in one transaction, or in the one already open.
    void transaction(const std::function<void()> &writes);

    // Leaves a failed transaction; the connection may be gone by then.
    void rollback() noexcept;

    // The server's SCRAM-SHA-256 verifier of `password` for the role
    // `user`, computed here: the password itself never leaves the process.
    std::string verifier(const std::string &user, const std::string &password) const;

    // Raises the engine error that matches a failed result.
    void check(const PGresult *r) const;

private:
    // libpq may still call a session whose server went away good until it
    // next reads from it: a failure without a SQLSTATE, which every error
    // of the server's carries, marks it lost too.
    bool lost() const { return broken_ || libpq::PQstatus(conn_) == CONNECTION_BAD; }
    // Whether a new session could be opened; it starts with no statements.
    bool reconnect();
    // `once`: a statement run once or seldom (reading the layout, setting
    // the session up) goes in one round trip, without being prepared.
    Result runOnce(const std::string &sql, const std::vector<Param> &params, bool once);
    // The result of what a PQsend* call (`sent` its return) put on the wire,
    // waited for no longer than the answer timeout.
    Result answer(int sent);

    PGconn *conn_ = nullptr;
    std::string name_;
    int lockTimeoutMs_;
    int answerTimeoutMs_;
    bool inTransaction_ = false; // since BEGIN, until COMMIT or ROLLBACK
    mutable bool broken_ = false;  // a failure of the session itself, until a reconnection
    std::map<std::string, std::string> prepared_;
    std::set<std::string> seen_; // statements run once, prepared at their second run
    // runOnce's arrays and key, kept for the next statement.
    std::vector<Oid> types_;
    std::vector<const char *> values_;
    std::vector<int> lengths_, formats_;
    std::string key_;
};

} // namespace gatehold::engine::pg
