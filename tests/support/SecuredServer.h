// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// Server-secured users tables on the test program's PostgreSQL server, and
// sessions on it as any program on a person's machine would open them.

#include <ServerSecured.h>

#include <libpq-fe.h>

#include <string>
#include <vector>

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

} // namespace gatehold::testing
