// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "PgConnection_p.h"

#include "ServerSession_p.h"
#include "ServerUri.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <utility>

namespace gatehold::engine::pg {

namespace {

std::string trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

// "?" to "$1", "$2", ... in order; quoted names and texts keep theirs.
std::string numbered(const std::string &sql)
{
    std::string out;
    int next = 0;
    char quote = 0;
    for (const char c : sql) {
        if (quote) {
            quote = c == quote ? 0 : quote; // a doubled quote closes and opens again
            out += c;
        } else if (c == '"' || c == '\'') {
            quote = c;
            out += c;
        } else if (c == '?') {
            out += "$" + std::to_string(++next);
        } else {
            out += c;
        }
    }
    return out;
}

// The value that `uri` gives the parameter `keyword`, empty for none.
// The value of `keyword` among libpq's `options` (which it frees), empty
// for none.
std::string valueIn(PQconninfoOption *options, std::string_view keyword)
{
    std::string value;
    for (const PQconninfoOption *o = options; o && o->keyword; ++o)
        if (keyword == o->keyword && o->val)
            value = o->val;
    libpq::PQconninfoFree(options);
    return value;
}

std::string uriValue(const std::string &uri, std::string_view keyword)
{
    char *error = nullptr;
    PQconninfoOption *parsed = libpq::PQconninfoParse(uri.c_str(), &error);
    libpq::PQfreemem(error);
    return valueIn(parsed, keyword);
}

// "45 s", "1.5 s"
std::string seconds(int ms)
{
    std::string text = std::to_string(ms / 1000);
    if (ms % 1000)
        text += "." + std::to_string(ms % 1000 / 100);
    return text + " s";
}

// How long a request may go unanswered before the session is given up: the
// URI's tcp_user_timeout (milliseconds), which libpq also hands the system
// for a TCP connection, else 45 s, longer than the statement timeout below so
// that a server that answers says why first.
constexpr int kAnswerTimeoutMs = 45000;
int answerTimeoutOf(const std::string &uri)
{
    const std::string given = uriValue(uri, "tcp_user_timeout");
    int ms = 0;
    const auto [end, error] = std::from_chars(given.data(), given.data() + given.size(), ms);
    return error == std::errc() && end == given.data() + given.size() && ms > 0 ? ms
                                                                                : kAnswerTimeoutMs;
}

// The seconds libpq gives a connection, as it reads connect_timeout: none
// (0) for none or a value it cannot read, and at least 2.
int connectTimeoutOf(PGconn *conn)
{
    const int seconds = std::atoi(valueIn(libpq::PQconninfo(conn), "connect_timeout").c_str());
    return seconds <= 0 ? 0 : std::max(seconds, 2);
}

// How many hosts libpq was given for `conn` (the URI's, comma-separated).
int hostCountOf(PGconn *conn)
{
    int hosts = 1;
    for (const char *keyword : {"host", "hostaddr"}) {
        const std::string list = valueIn(libpq::PQconninfo(conn), keyword);
        hosts = std::max(hosts, 1 + int(std::count(list.begin(), list.end(), ',')));
    }
    return hosts;
}

// Opens a session as PQconnectdbParams does, but with the server's errors
// in libpq's verbose form, which carries their SQLSTATE: only that tells a
// refused password from a refusal after it (too many connections, no such
// database, a role that may not log in), whatever the server's language.
// `timedOut` is set when the server did not finish within connect_timeout,
// which here bounds the whole attempt.
PGconn *connectVerbose(const char *const *keywords, const char *const *values, bool &timedOut)
{
    timedOut = false;
    PGconn *conn = libpq::PQconnectStartParams(keywords, values, 1);
    if (!conn || libpq::PQstatus(conn) == CONNECTION_BAD)
        return conn;
    libpq::PQsetErrorVerbosity(conn, PQERRORS_VERBOSE);
    using Clock = std::chrono::steady_clock;
    const int seconds = connectTimeoutOf(conn);
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(seconds);
    PostgresPollingStatusType polling = PGRES_POLLING_WRITING;
    while (polling != PGRES_POLLING_OK && polling != PGRES_POLLING_FAILED) {
        pollfd wait{libpq::PQsocket(conn),
                    short(polling == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        if (wait.fd < 0)
            break;
        int ms = -1;
        if (seconds > 0)
            ms = int(std::max<Clock::rep>(
                0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                       .count()));
        const int ready = ::poll(&wait, 1, ms);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            timedOut = true;
            break;
        }
        polling = libpq::PQconnectPoll(conn);
    }
    // A host that does not answer holds the polling above on it, where
    // libpq's own waiting connection would give it connect_timeout and try
    // the next: with several hosts (a primary that hangs, its standby
    // promoted) that is done, the reason of a refusal then in libpq's
    // default words.
    if (timedOut && hostCountOf(conn) > 1) {
        libpq::PQfinish(conn);
        conn = libpq::PQconnectdbParams(keywords, values, 1);
        timedOut = false; // libpq's message says what each host did
        return conn;
    }
    libpq::PQsetErrorVerbosity(conn, PQERRORS_DEFAULT);
    return conn;
}

// A refusal's SQLSTATE taken out of libpq's verbose message ("FATAL:  53300:
// sorry, too many clients already\nLOCATION:  ..."), and the message as
// libpq's default form says it. The last attempt's code counts, should
// libpq have tried several hosts.
std::string stateOf(std::string &message, std::string *where = nullptr)
{
    const auto isCode = [](std::string_view text) {
        return text.size() == 5 && std::all_of(text.begin(), text.end(), [](char c) {
                   return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
               });
    };
    std::string state, plain;
    std::size_t at = 0;
    while (at < message.size()) {
        const std::size_t end = std::min(message.find('\n', at), message.size());
        std::string line = message.substr(at, end - at);
        at = end + 1;
        if (line.starts_with("LOCATION:  ")) {
            // "LOCATION:  auth_failed, auth.c:323": the server's function
            // names the step, in whatever language the server speaks.
            if (where) {
                const std::string_view place = std::string_view(line).substr(11);
                *where = std::string(place.substr(0, place.find(',')));
            }
            continue;
        }
        // "SEVERITY:  CODE: text": the code is kept, and left out of the text.
        if (const std::size_t colon = line.find(":  ");
            colon != std::string::npos && line.compare(colon + 8, 2, ": ") == 0
            && isCode(std::string_view(line).substr(colon + 3, 5))) {
            state = line.substr(colon + 3, 5);
            line.erase(colon + 3, 7);
        }
        plain += (plain.empty() ? "" : "\n") + line;
    }
    message = plain;
    return state;
}

} // namespace

ServerConnection::ServerConnection(const std::string &uri, std::string displayName,
                                   int lockTimeoutMs, const Credentials &login)
    : name_(std::move(displayName)), lockTimeoutMs_(std::max(lockTimeoutMs, 1)),
      answerTimeoutMs_(answerTimeoutOf(uri))
{
    // libpq's complaint about a URI it cannot read quotes the bad part,
    // which may be the password.
    if (!IsServerUriReadable(uri))
        Raise(TDBErrorCode::IOError,
              "Table '" + name_ + "': the server's URI cannot be read (look at its"
              " %-escapes and parameter names)");
    // A server that does not answer must not hold the caller for long;
    // a connect_timeout in the URI, coming after, overrides this one. A row
    // another session holds locked is waited for as long as a table file
    // is: set in the start-up packet, before any options the URI gives,
    // which costs no round trip and lasts across a reconnection.
    // A statement the server works on for long (a lock a person holds open
    // is bounded by lock_timeout already) ends with its own error before the
    // client stops waiting.
    const std::string options = "-c lock_timeout=" + std::to_string(lockTimeoutMs_)
                                + "ms -c statement_timeout=30s " + uriValue(uri, "options");
    // A peer that is gone is found on an idle TCP session within about a
    // minute (keepalives), and unacknowledged data is given up on with the
    // answer timeout; each can be set in the URI, which comes after.
    const std::string userTimeout = std::to_string(kAnswerTimeoutMs);
    // libpq takes parameters after the expanded URI over the URI's own, so
    // a typed login stands over whatever the URI or the environment names.
    std::vector<const char *> keywords{"connect_timeout",    "keepalives",
                                       "keepalives_idle",    "keepalives_interval",
                                       "keepalives_count",   "tcp_user_timeout",
                                       "dbname",             "options"};
    std::vector<const char *> values{"10", "1", "30", "10", "3", userTimeout.c_str(),
                                     uri.c_str(), options.c_str()};
    if (!login.user.empty()) {
        keywords.push_back("user");
        values.push_back(login.user.c_str());
    }
    if (login.Given() && !login.ticket) {
        keywords.push_back("password");
        values.push_back(login.password.c_str());
    }
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    bool timedOut = false;
    conn_ = connectVerbose(keywords.data(), values.data(), timedOut);
    if (!conn_)
        Raise(TDBErrorCode::IOError, "Table '" + name_ + "': out of memory");
    if (libpq::PQstatus(conn_) != CONNECTION_OK) {
        std::string detail = trimmed(libpq::PQerrorMessage(conn_));
        std::string where;
        const std::string state = stateOf(detail, &where);
        detail = trimmed(detail);
        // Only a refused password (28P01; the server does not say whether
        // the name or the password was wrong, and neither do we) is a
        // refused login, and a server that asked for a password none was
        // given for: the caller may ask the person for it. Anything the
        // server refused after the password (28000 a role that may not log
        // in, 3D000 no such database, 53300 too many connections) is said
        // with the server's own reason.
        // A ticket that the client could not present (none, expired, not
        // for this server) is refused too: libpq says so before the server
        // has a word.
        // A method that checks elsewhere (a directory's password, a ticket)
        // fails with 28000 where a password of the server's own gets 28P01,
        // a code it shares with refusals after the check (a role that may
        // not log in): the server's step tells them apart.
        const bool refused =
            state == "28P01" || (state == "28000" && where == "auth_failed")
            || (state.empty()
                && (libpq::PQconnectionNeedsPassword(conn_) != 0
                    || (login.ticket && detail.find("GSSAPI") != std::string::npos)));
        libpq::PQfinish(conn_);
        conn_ = nullptr;
        if (refused)
            Raise(TDBErrorCode::LoginRefused,
                  "Table '" + name_ + "': the server refused the user name or the password: "
                      + detail);
        if (!state.empty() && !state.starts_with("08"))
            Raise(TDBErrorCode::ConnectionRefused,
                  "Table '" + name_ + "': the server refused the connection: " + detail);
        Raise(TDBErrorCode::IOError, "Table '" + name_ + "': cannot connect to the server: "
                                         + (timedOut ? "no answer within its connect_timeout"
                                                     : detail));
    }
    // A sign-on is the ticket's: a server that took a password instead (one
    // from the environment or a password file) did not check the ticket.
    if (login.ticket && libpq::PQconnectionUsedPassword(conn_) != 0) {
        libpq::PQfinish(conn_);
        conn_ = nullptr;
        Raise(TDBErrorCode::LoginRefused, "Table '" + name_
                                              + "': the server asked for a password, not for the"
                                                " Kerberos ticket");
    }
    // Notices ("already exists, skipping") are not for the user's terminal.
    libpq::PQsetNoticeProcessor(conn_, [](void *, const char *) {}, nullptr);
}

ServerConnection::~ServerConnection()
{
    libpq::PQfinish(conn_);
}

Result ServerConnection::run(const std::string &sql, const std::vector<Param> &params, bool once)
{
    // Inside a transaction a new session would drop what went before.
    const bool alone = !inTransaction_;
    if (alone && lost())
        reconnect();
    try {
        return runOnce(sql, params, once);
    } catch (const EDBEngineError &) {
        if (!alone || !lost() || !sql.starts_with("SELECT ") || !reconnect())
            throw;
    }
    return runOnce(sql, params, once);
}

bool ServerConnection::reconnect()
{
    // With several hosts in the URI, libpq tries them again in turn: a
    // standby promoted since is found.
    libpq::PQreset(conn_);
    broken_ = false;
    if (lost())
        return false;
    prepared_.clear();
    seen_.clear();
    return true;
}

Result ServerConnection::runOnce(const std::string &sql, const std::vector<Param> &params,
                                 bool once)
{
    // The arrays libpq reads are this connection's own, kept from one
    // statement to the next: a login runs one after another.
    std::vector<Oid> &types = types_;
    std::vector<const char *> &values = values_;
    std::vector<int> &lengths = lengths_;
    types.clear();
    values.clear();
    lengths.clear();
    formats_.assign(params.size(), 1);
    const std::vector<int> &formats = formats_;
    std::string &key = key_;
    key.assign(sql);
    for (const Param &p : params) {
        types.push_back(p.type);
        values.push_back(p.bytes ? p.bytes->data() : nullptr);
        lengths.push_back(p.bytes ? int(p.bytes->size()) : 0);
        char type[16];
        key += '\x1f';
        key.append(type, std::to_chars(type, type + sizeof type, p.type).ptr);
    }
    if (once) {
        Result r = answer(libpq::PQsendQueryParams(conn_, numbered(sql).c_str(), int(params.size()),
                                                   types.data(), values.data(), lengths.data(),
                                                   formats.data(), 1));
        check(r.get());
        return r;
    }
    auto it = prepared_.find(key);
    if (it == prepared_.end() && seen_.insert(key).second) {
        // The first time, in one round trip unprepared: many statements of
        // a short session (a login) run once only.
        Result r = answer(libpq::PQsendQueryParams(conn_, numbered(sql).c_str(), int(params.size()),
                                                   types.data(), values.data(), lengths.data(),
                                                   formats.data(), 1));
        check(r.get());
        return r;
    }
    if (it == prepared_.end()) {
        const std::string name = "gatehold_" + std::to_string(prepared_.size() + 1);
        Result r = answer(libpq::PQsendPrepare(conn_, name.c_str(), numbered(sql).c_str(),
                                               int(types.size()), types.data()));
        check(r.get());
        it = prepared_.emplace(key, name).first;
    }
    Result r = answer(libpq::PQsendQueryPrepared(conn_, it->second.c_str(), int(params.size()),
                                                 values.data(), lengths.data(), formats.data(), 1));
    check(r.get());
    return r;
}

Result ServerConnection::answer(int sent)
{
    if (!sent)
        return Result(nullptr); // check() reads the connection's own message
    // libpq would wait on the socket for as long as it takes; a server that
    // stopped answering (frozen, its machine or the network gone) would hold
    // the program for ever. Past the wait the session is given up, and the
    // next use opens a new one.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(answerTimeoutMs_);
    Result failed, last;
    for (;;) {
        while (libpq::PQisBusy(conn_)) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            pollfd ready{libpq::PQsocket(conn_), POLLIN, 0};
            const int n = left > 0 ? ::poll(&ready, 1, int(left)) : 0;
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                broken_ = true;
                Raise(TDBErrorCode::IOError,
                      "Table '" + name_ + "': the server did not answer within "
                          + seconds(answerTimeoutMs_)
                          + "; the session is given up, and the next use opens a new one");
            }
            if (!libpq::PQconsumeInput(conn_))
                break; // the session failed: PQgetResult says how
        }
        PGresult *r = libpq::PQgetResult(conn_);
        if (!r)
            break;
        // As PQexec does: the first failure stands, else the last result.
        const ExecStatusType status = libpq::PQresultStatus(r);
        if (!failed && status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            failed = Result(r);
        else
            last = Result(r);
        if (libpq::PQstatus(conn_) == CONNECTION_BAD)
            break;
    }
    return failed ? std::move(failed) : std::move(last);
}

void ServerConnection::exec(const std::string &sql)
{
    if (!inTransaction_ && lost())
        reconnect();
    if (sql == "COMMIT" || sql == "ROLLBACK")
        inTransaction_ = false;
    Result r = answer(libpq::PQsendQuery(conn_, sql.c_str()));
    // A session found lost at the start of a transaction has done nothing
    // yet: a new one starts it again.
    if (sql == "BEGIN" && libpq::PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
        try {
            check(r.get());
        } catch (const EDBEngineError &) {
            if (!lost() || !reconnect())
                throw;
            r = answer(libpq::PQsendQuery(conn_, sql.c_str()));
        }
    }
    check(r.get());
    if (sql == "BEGIN")
        inTransaction_ = true;
}

void ServerConnection::transaction(const std::function<void()> &writes)
{
    if (inTransaction_) {
        writes();
        return;
    }
    exec("BEGIN");
    try {
        writes();
        exec("COMMIT");
    } catch (...) {
        rollback();
        throw;
    }
}

void ServerConnection::rollback() noexcept
{
    inTransaction_ = false;
    if (!lost())
        try {
            answer(libpq::PQsendQuery(conn_, "ROLLBACK"));
        } catch (const EDBEngineError &) {
            // A server that does not answer: the session is given up, and
            // the transaction with it.
        }
}

std::string ServerConnection::verifier(const std::string &user,
                                      const std::string &password) const
{
    char *made = libpq::PQencryptPasswordConn(conn_, password.c_str(), user.c_str(), "scram-sha-256");
    if (!made)
        Raise(TDBErrorCode::IOError, "Table '" + name_ + "': cannot compute a password verifier: "
                                         + trimmed(libpq::PQerrorMessage(conn_)));
    std::string result(made);
    libpq::PQfreemem(made);
    return result;
}

void ServerConnection::check(const PGresult *r) const
{
    const ExecStatusType status = r ? libpq::PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return;
    const char *state = r ? libpq::PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    const std::string code = state ? state : "";
    const std::string detail = trimmed(r ? libpq::PQresultErrorMessage(r) : libpq::PQerrorMessage(conn_));
    const std::string where = "Table '" + name_ + "'";
    if (code.empty())
        broken_ = true;
    if (broken_ || libpq::PQstatus(conn_) != CONNECTION_OK || code.starts_with("08"))
        Raise(TDBErrorCode::IOError, where + ": the connection to the server failed: " + detail);
    if (code == "23505")
        Raise(TDBErrorCode::KeyViolation, "Key violation in table '" + name_ + "': " + detail);
    // insufficient_privilege: a secured table's functions refuse a person
    // not at level 0 with it, as the server's grants refuse anyone.
    if (code == "42501")
        Raise(TDBErrorCode::AccessDenied, where + ": " + detail);
    const char *rule = r ? libpq::PQresultErrorField(r, PG_DIAG_CONSTRAINT_NAME) : nullptr;
    if (code == "23514" && rule && rule == kLastAdministratorRule)
        Raise(TDBErrorCode::LastAdministrator, where + " refuses the row: " + detail);
    // Integrity rules, and values the column cannot hold (bytes that are
    // not text in the server's encoding, a number out of range).
    if (code.starts_with("23") || code.starts_with("22"))
        Raise(TDBErrorCode::ConstraintViolation, where + " refuses the row: " + detail);
    if (code == "55P03" || code == "40P01" || code == "40001")
        Raise(TDBErrorCode::Busy, where + " is in use by another session: " + detail);
    if (code == "42P01")
        Raise(TDBErrorCode::TableNotFound, where + " not found: " + detail);
    // undefined_function: one that a table made by an older version lacks.
    if (code == "42883")
        Raise(TDBErrorCode::NotSupported, where + ": " + detail);
    if (code == "42P07")
        Raise(TDBErrorCode::TableExists, "Cannot create table '" + name_ + "': " + detail);
    Raise(TDBErrorCode::IOError, where + ": " + detail);
}

} // namespace gatehold::engine::pg
