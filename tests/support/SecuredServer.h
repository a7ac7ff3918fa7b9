// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// Server-secured users tables on the test program's PostgreSQL server, and
// sessions on it as any program on a person's machine would open them.

#include <ServerSecured.h>

#include <libpq-fe.h>

#include <memory>
#include <string>
#include <vector>

class QProcess;

namespace gatehold::testing {

// Three persons with their plain passwords: master at level 0, amy at 3,
// zed at 5.
const std::vector<TServerPerson> &Staff();

// A server-secured users table in a new database, made by the superuser with
// `persons`. Roles belong to the whole server, so the table and its persons'
// roles are dropped again when the object goes.
class SecuredUsers {
public:
    explicit SecuredUsers(const std::vector<TServerPerson> &persons,
                          const std::string &table = "staff", const std::string &prefix = {});
    ~SecuredUsers();
    SecuredUsers(const SecuredUsers &) = delete;
    SecuredUsers &operator=(const SecuredUsers &) = delete;

    const std::string &Table() const { return table_; }
    // The superuser's URI of the database.
    const std::string &AdminUri() const { return adminUri_; }
    // The URI without a user, as an application's TableDir holds it.
    const std::string &Uri() const { return uri_; }
    // The URI that logs in as `user` with `password`.
    std::string UriAs(const std::string &user, const std::string &password) const;

private:
    std::string table_, adminUri_, uri_;
};

// What one statement did.
struct Outcome {
    bool ok = false;
    std::string state;   // SQLSTATE of a refusal
    std::string message; // the server's message
    std::vector<std::vector<std::string>> rows; // text values, "" for NULL
};

// A raw libpq session; throws std::runtime_error when it cannot connect.
class RawSession {
public:
    explicit RawSession(const std::string &uri);
    ~RawSession();
    RawSession(const RawSession &) = delete;
    RawSession &operator=(const RawSession &) = delete;

    Outcome exec(const std::string &sql);
    // The first value of the first row; throws when the statement fails.
    std::string value(const std::string &sql);

private:
    PGconn *conn_ = nullptr;
};

// The server's SCRAM-SHA-256 verifier of `password`, quoted as an SQL literal
// needs none: it holds no quote.
std::string ScramVerifier(const std::string &user, const std::string &password);

// Whether the server lets `uri` in.
bool CanConnect(const std::string &uri);

// A real psql process on `uri`, fed statements on its standard input and
// kept open, as a person at his own terminal would: a transaction he leaves
// open stays open. Its session is told apart by its application_name,
// which `watcherUri` (a superuser's) reads in pg_stat_activity.
class PsqlSession {
public:
    PsqlSession(const std::string &uri, const std::string &name, const std::string &watcherUri);
    ~PsqlSession();
    PsqlSession(const PsqlSession &) = delete;
    PsqlSession &operator=(const PsqlSession &) = delete;

    // Sends `sql` (one statement, without its ';') and returns once the server has run it:
    // the session is idle again (in a transaction or not) with it as its
    // last query. False when that did not come within `seconds` (a statement
    // that waits), or when the session is gone.
    bool run(const std::string &sql, int seconds = 20);
    // Sends `sql` and returns at once.
    void send(const std::string &sql);
    // Whether psql still runs.
    bool running() const;
    // Ends psql (standard input closed) and returns what it printed, both
    // streams.
    std::string finish();

private:
    std::unique_ptr<QProcess> process_;
    std::string name_;
    RawSession watcher_;
};

} // namespace gatehold::testing
