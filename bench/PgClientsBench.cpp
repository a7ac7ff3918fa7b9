// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// Many programs logging in at once against one users table, on a PostgreSQL
// server or in a table file: N client processes (1, 8, 32, 64), each with its own connection,
// logging in as random users for a few seconds, first through the library
// (TAuthenticator::Attempt on an open table), then the same number of
// processes doing the same work in plain libpq, or the other way round in
// turn. Throughput and the median and 99th percentile of one login's time
// are reported for both, with the ratio of their throughputs; the library
// should reach at least 0.9 of its peer.
//
// Each login is: the user's row found by name, the Argon2id hash checked
// (stored at the least cost, so that hashing does not hide the database),
// and, on the table with lockout and the audit trail on, the reads and
// writes that those cost. The peer does the same in plain SQL, with
// statements prepared once, on tables of the same layout of its own:
// reads the name's lockout count, then appends an entry to its log (which
// it never trims), in one transaction with the count's removal when there
// is one to remove.
//
// The server is a throwaway one started here (the tests' PgServer) with
// durable settings: fsync and synchronous commit on, so that each commit
// waits for its flush, for both sides alike. The table files are in a
// scratch directory, with SQLite's defaults on both sides (a rollback
// journal, synchronous FULL); like the library, the peer waits up to 5 s
// for the lock and takes the write lock at the start of its writes (BEGIN
// IMMEDIATE). The clients are this program run again (--client ...),
// started before the clock and released together.
//
// GATEHOLD_BENCH_ROWS sets the number of users (100,000 by default);
// GATEHOLD_BENCH_SECONDS how long each side runs in each round (3);
// GATEHOLD_BENCH_ROUNDS the rounds of each case (3). Every round is shown,
// then for each case the median ratio with its spread and each round's; a
// round in which a client fails (a table file's lock held past the busy
// timeout by 64 writers, say) is reported with the client's reason, and
// the other rounds go on.

#include <AuditTrail.h>
#include <Authenticator.h>
#include <Database.h>
#include <Exceptions.h>
#include <Lockout.h>
#include <Table.h>
#include <TableFile.h>
#include <UsersTable.h>
#include <UsersTableFile.h>

#include "Guarded.h"
#include "LibpqBench.h"
#include "PairedReporter.h"
#include "PgServer.h"
#include "PgWireCounter.h"
#include "UsersFill.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <sodium.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

extern char **environ;

namespace {

// Some of its tables hash at the least cost, which a program takes only when
// told so.
[[maybe_unused]] const int kWeakCosts = ::setenv("GATEHOLD_TEST_ONLY_WEAK_KDF", "1", 0);

using namespace gatehold;
using Clock = std::chrono::steady_clock;

constexpr const char *kPassword = "correct horse";
constexpr const char *kPlainTable = "users_plain";
constexpr const char *kGuardedTable = "users_guarded";
constexpr double kTarget = 0.9;
constexpr int kMaxClients = 64;

double benchSeconds()
{
    const char *given = std::getenv("GATEHOLD_BENCH_SECONDS");
    const double seconds = given ? std::atof(given) : 3.0;
    return seconds > 0 ? seconds : 3.0;
}

// ---------------------------------------------------------------- libpq

using bench::Connection;
using bench::Result;

// ---------------------------------------------------------------- a client

// What the parent tells a client: which side, which table, for how long.
struct ClientOrder {
    bool gatehold = true;
    bool file = false; // a table file rather than the server's table
    bool guarded = false; // lockout and the trail on
    std::string uri;
    int users = 0;
    double seconds = 0;
    std::uint64_t seed = 0;
};

// The peer: one login in plain libpq, every statement prepared once.
class RawClient {
public:
    RawClient(const std::string &uri, bool guarded, std::string table)
        : conn_(bench::Connect(uri)), guarded_(guarded), table_(std::move(table)),
          host_(AuditHost()), osUser_(AuditOsUser())
    {
        if (sodium_init() < 0)
            throw std::runtime_error("sodium_init failed");
        prepare("login", "SELECT \"User Name\", \"Real Name\", \"Password\", \"UserId\", \"Access\""
                         " FROM \"" + table_ + "\" WHERE \"User Name\" = $1", 1);
        prepare("count", "SELECT failures, since FROM peer_lockout"
                         " WHERE table_name = $1 AND key = $2", 2);
        prepare("clear", "DELETE FROM peer_lockout WHERE table_name = $1 AND key = $2", 2);
        prepare("entry", "INSERT INTO peer_audit (table_name, at, os_user, host, event,"
                         " user_name, detail) VALUES ($1, $2, $3, $4, $5, $6, $7)", 7);
    }

    bool login(const std::string &name, const std::string &password)
    {
        Result row = run("login", {name});
        if (PQntuples(row.get()) != 1)
            return false;
        const std::string key = host_ + '\0' + name;
        const bool counted = guarded_ && PQntuples(run("count", {table_, key}, {0, 1}).get()) > 0;
        const std::string stored(PQgetvalue(row.get(), 0, 2),
                                 std::size_t(PQgetlength(row.get(), 0, 2)));
        if (crypto_pwhash_str_verify(stored.c_str(), password.data(), password.size()) != 0)
            return false;
        if (counted) {
            bench::Exec(conn_.get(), "BEGIN");
            run("clear", {table_, key}, {0, 1});
        }
        if (guarded_)
            run("entry", {table_, std::to_string(std::time(nullptr)), osUser_, host_, "login",
                          name, ""},
                {0, 0, 0, 0, 0, 1, 0});
        if (counted)
            bench::Exec(conn_.get(), "COMMIT");
        return true;
    }

private:
    void prepare(const char *name, const std::string &sql, int params)
    {
        Result r(PQprepare(conn_.get(), name, sql.c_str(), params, nullptr));
        if (PQresultStatus(r.get()) != PGRES_COMMAND_OK)
            throw std::runtime_error(std::string("prepare ") + name + ": "
                                     + PQerrorMessage(conn_.get()));
    }

    // Parameters as text, but bytes columns' (`binary`: one flag each) as
    // they are; results in binary form.
    Result run(const char *statement, const std::vector<std::string> &values,
               const std::vector<int> &binary = {})
    {
        std::vector<const char *> data;
        std::vector<int> lengths, formats(values.size(), 0);
        for (std::size_t i = 0; i < values.size(); ++i) {
            data.push_back(values[i].data());
            lengths.push_back(int(values[i].size()));
            if (i < binary.size())
                formats[i] = binary[i];
        }
        Result r(PQexecPrepared(conn_.get(), statement, int(values.size()), data.data(),
                                lengths.data(), formats.data(), 1));
        const ExecStatusType status = PQresultStatus(r.get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            throw std::runtime_error(std::string(statement) + ": " + PQerrorMessage(conn_.get()));
        return r;
    }

    Connection conn_;
    bool guarded_;
    std::string table_, host_, osUser_;
};

// The peer on a table file: the same work through SQLite's own API.
class RawFileClient {
public:
    RawFileClient(const std::string &file, bool guarded)
        : guarded_(guarded), host_(AuditHost()), osUser_(AuditOsUser())
    {
        if (sodium_init() < 0)
            throw std::runtime_error("sodium_init failed");
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open " + file);
        sqlite3_busy_timeout(db_, 5000);
        login_ = prepare("SELECT \"User Name\", \"Real Name\", \"Password\", \"UserId\","
                         " \"Access\" FROM data WHERE \"User Name\" = ?");
        count_ = prepare("SELECT failures, since FROM peer_lockout WHERE key = ?");
        clear_ = prepare("DELETE FROM peer_lockout WHERE key = ?");
        entry_ = prepare("INSERT INTO peer_audit (time, os_user, host, event, user_name, detail)"
                         " VALUES (?, ?, ?, 'login', ?, '')");
        begin_ = prepare("BEGIN IMMEDIATE");
        commit_ = prepare("COMMIT");
    }

    ~RawFileClient()
    {
        for (sqlite3_stmt *s : {login_, count_, clear_, entry_, begin_, commit_})
            sqlite3_finalize(s);
        sqlite3_close(db_);
    }

    bool login(const std::string &name, const std::string &password)
    {
        sqlite3_bind_text(login_, 1, name.data(), int(name.size()), SQLITE_STATIC);
        if (sqlite3_step(login_) != SQLITE_ROW) {
            sqlite3_reset(login_);
            return false;
        }
        const std::string stored(static_cast<const char *>(sqlite3_column_blob(login_, 2)),
                                 std::size_t(sqlite3_column_bytes(login_, 2)));
        sqlite3_reset(login_);
        const std::string key = host_ + '\0' + name;
        bool counted = false;
        if (guarded_) {
            sqlite3_bind_blob(count_, 1, key.data(), int(key.size()), SQLITE_STATIC);
            counted = step(count_);
        }
        if (crypto_pwhash_str_verify(stored.c_str(), password.data(), password.size()) != 0)
            return false;
        // The write lock taken at the start, as the library takes it: a
        // write that starts as a read waits on the others' reads, and
        // SQLite's busy handler makes it wait long.
        if (guarded_)
            step(begin_);
        if (counted) {
            sqlite3_bind_blob(clear_, 1, key.data(), int(key.size()), SQLITE_STATIC);
            step(clear_);
        }
        if (guarded_) {
            sqlite3_bind_int64(entry_, 1, std::time(nullptr));
            sqlite3_bind_text(entry_, 2, osUser_.data(), int(osUser_.size()), SQLITE_STATIC);
            sqlite3_bind_text(entry_, 3, host_.data(), int(host_.size()), SQLITE_STATIC);
            sqlite3_bind_blob(entry_, 4, name.data(), int(name.size()), SQLITE_STATIC);
            step(entry_);
            step(commit_);
        }
        return true;
    }

private:
    sqlite3_stmt *prepare(const char *sql)
    {
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string(sql) + ": " + sqlite3_errmsg(db_));
        return s;
    }

    // Whether it gave a row.
    bool step(sqlite3_stmt *s)
    {
        const int rc = sqlite3_step(s);
        sqlite3_reset(s);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw std::runtime_error(std::string("step: ") + sqlite3_errmsg(db_));
        return rc == SQLITE_ROW;
    }

    sqlite3 *db_ = nullptr;
    sqlite3_stmt *login_ = nullptr, *count_ = nullptr, *clear_ = nullptr, *entry_ = nullptr,
                 *begin_ = nullptr, *commit_ = nullptr;
    bool guarded_;
    std::string host_, osUser_;
};

// The CPU time of this process so far (user and system), in microseconds.
double cpuUs()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto us = [](const timeval &t) { return double(t.tv_sec) * 1e6 + double(t.tv_usec); };
    return us(usage.ru_utime) + us(usage.ru_stime);
}

bool readAll(int fd, void *data, std::size_t size)
{
    auto *p = static_cast<char *>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd, p, size);
        if (n <= 0)
            return false;
        p += n;
        size -= std::size_t(n);
    }
    return true;
}

bool writeAll(int fd, const void *data, std::size_t size)
{
    const auto *p = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n <= 0)
            return false;
        p += n;
        size -= std::size_t(n);
    }
    return true;
}

// A client whose parent went away has no one to tell.
void tell(const void *data, std::size_t size)
{
    if (!writeAll(STDOUT_FILENO, data, size))
        std::_Exit(3);
}

// Runs in the child: makes ready, says so on stdout, waits for the word on
// stdin, logs in until the time is up, then writes each login's time in
// nanoseconds (the count first), and the CPU time that the logins took, on
// stdout.
int runClient(const ClientOrder &order)
{
    const std::string table =
        std::string(order.guarded ? kGuardedTable : kPlainTable) + (order.file ? ".db" : "");
    std::mt19937_64 random(order.seed);
    std::uniform_int_distribution<int> pick(0, order.users - 1);
    std::unique_ptr<TDatabase> db;
    std::unique_ptr<TTable> t;
    std::unique_ptr<TAuthenticator> authenticator;
    std::unique_ptr<RawClient> raw;
    std::unique_ptr<RawFileClient> rawFile;
    if (order.gatehold) {
        db = std::make_unique<TDatabase>();
        db->SetDatabaseName("clients");
        db->SetDriverName("STANDARD");
        db->Params().Add("PATH=" + order.uri);
        db->Open();
        t = std::make_unique<TTable>();
        t->SetDatabaseName("clients");
        t->SetTableName(table);
        t->SetIndexFieldNames(UsersIndex::ByUserName);
        t->Open();
        authenticator = std::make_unique<TAuthenticator>(*t);
    } else if (order.file) {
        rawFile = std::make_unique<RawFileClient>(order.uri + "/" + table, order.guarded);
    } else {
        raw = std::make_unique<RawClient>(order.uri, order.guarded, table);
    }
    const auto login = [&](const std::string &name) {
        if (authenticator)
            return authenticator->Attempt(name, kPassword).Outcome == TLoginOutcome::LoggedIn;
        return raw ? raw->login(name, kPassword) : rawFile->login(name, kPassword);
    };
    // One login before the clock, so that neither side pays for its first.
    if (!login(bench::BenchUserName(pick(random))))
        return 2;
    tell("R", 1);
    char go = 0;
    if (!readAll(STDIN_FILENO, &go, 1))
        return 3;
    std::vector<std::int64_t> times;
    times.reserve(1 << 16);
    const double cpuBefore = cpuUs();
    const Clock::time_point end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double>(order.seconds));
    for (Clock::time_point now = Clock::now(); now < end;) {
        const std::string name = bench::BenchUserName(pick(random));
        if (!login(name))
            return 4;
        const Clock::time_point done = Clock::now();
        times.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(done - now).count());
        now = done;
    }
    const double cpu = cpuUs() - cpuBefore;
    const std::uint64_t count = times.size();
    tell(&count, sizeof count);
    tell(times.data(), times.size() * sizeof(std::int64_t));
    tell(&cpu, sizeof cpu);
    return 0;
}

// ---------------------------------------------------------------- the parent

// The server, and on it two tables of the same users, one with lockout and
// the trail on; the peer's tables beside them.
class Setup {
public:
    Setup() : server_({.durable = true, .maxConnections = 2 * kMaxClients + 20}),
              rows_(bench::BenchRows(100'000))
    {
        uri_ = server_.CreateDatabase();
        Connection c = bench::Connect(uri_);
        std::string hash;
        for (const char *table : {kPlainTable, kGuardedTable}) {
            const bool guarded = std::string(table) == kGuardedTable;
            std::map<std::string, std::string> settings;
            if (guarded)
                settings = {{kLockoutSetting, "5/15"}, {kAuditSetting, "on"}};
            // One user through the library, for the form of its hash.
            CreateUsersTable(TTableLocation{uri_, table}, std::nullopt,
                             {{"template", "Template", kPassword, 10}}, TKdfLimit::Min,
                             {true, TKdfLimit::Min}, settings);
            if (hash.empty()) {
                Result r = bench::Exec(c.get(), std::string("SELECT encode(\"Password\", 'escape')"
                                                            " FROM \"")
                                                    + table + "\"");
                hash = PQgetvalue(r.get(), 0, 0);
                if (hash.rfind("$argon2id$", 0) != 0)
                    throw std::runtime_error("the template's password is not an Argon2id hash");
            }
            bench::Exec(c.get(), std::string("INSERT INTO \"") + table
                              + "\" (\"User Name\", \"Real Name\", \"Password\", \"Access\")"
                                " SELECT 'user' || lpad(i::text, 7, '0'), 'User ' || i,"
                                " convert_to('"
                              + hash + "', 'UTF8'), i % 11 FROM generate_series(0, "
                              + std::to_string(rows_ - 1) + ") AS s(i) ORDER BY random()");
            bench::Exec(c.get(), std::string("VACUUM ANALYZE \"") + table + "\"");
        }
        bench::Exec(c.get(), "CREATE TABLE peer_lockout (LIKE gatehold_lockout INCLUDING ALL)");
        bench::Exec(c.get(), "CREATE TABLE peer_audit (LIKE gatehold_audit INCLUDING ALL)");
        bench::Exec(c.get(), "CHECKPOINT");

        // The same users in table files, made the same way.
        for (const char *table : {kPlainTable, kGuardedTable}) {
            const std::string file = dir_.path() + "/" + table + ".db";
            const bool guarded = std::string(table) == kGuardedTable;
            std::map<std::string, std::string> settings;
            if (guarded)
                settings = {{kLockoutSetting, "5/15"}, {kAuditSetting, "on"}};
            CreateUsersTable(TableFileLocation(file), std::nullopt,
                             {{"template", "Template", kPassword, 10}}, TKdfLimit::Min,
                             {true, TKdfLimit::Min}, settings);
            bench::FillUsers(file, rows_, 20261213, [&](int, std::mt19937_64 &) { return hash; });
            sqlite3 *db = nullptr;
            sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
            const char *sql =
                "CREATE TABLE peer_lockout (key BLOB PRIMARY KEY NOT NULL, user_name BLOB NOT NULL,"
                " host BLOB NOT NULL, failures INTEGER NOT NULL, since INTEGER NOT NULL);"
                "CREATE TABLE peer_audit (id INTEGER PRIMARY KEY, time INTEGER NOT NULL,"
                " os_user TEXT NOT NULL, host TEXT NOT NULL, event TEXT NOT NULL,"
                " user_name BLOB NOT NULL, detail TEXT NOT NULL);"
                "ANALYZE";
            char *error = nullptr;
            const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
            const std::string message = error ? error : "";
            sqlite3_free(error);
            sqlite3_close(db);
            if (rc != SQLITE_OK)
                throw std::runtime_error(file + ": " + message);
        }
    }

    // Where the clients find the tables: the server's URI, or the directory
    // of the table files.
    const std::string &uri() const { return uri_; }
    const std::string &directory() { return dir_.path(); }
    testing::PgServer &server() { return server_; }
    int rows() const { return rows_; }

private:
    testing::PgServer server_;
    bench::ScratchDir dir_;
    int rows_;
    std::string uri_;
};

std::unique_ptr<Setup> setupInstance;

Setup &setup()
{
    if (!setupInstance)
        setupInstance = std::make_unique<Setup>();
    return *setupInstance;
}

struct Round {
    double loginsPerSecond = 0;
    double p50Us = 0, p99Us = 0;
    double clientCpuUs = 0; // the clients' own CPU time per login (user and system)
};



double percentile(std::vector<std::int64_t> &times, double p)
{
    if (times.empty())
        return 0;
    const auto at = times.begin() + std::ptrdiff_t(double(times.size() - 1) * p);
    std::nth_element(times.begin(), at, times.end());
    return double(*at) / 1000.0;
}

struct Child {
    pid_t pid = 0;
    int in = -1, out = -1; // our ends: its stdin, its stdout
};

Child spawnClient(const ClientOrder &order)
{
    int toChild[2], fromChild[2];
    if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    const std::vector<std::string> args = {
        "bench_pgclients",        "--client",
        order.gatehold ? "gatehold" : "raw", order.guarded ? "guarded" : "plain",
        order.file ? "file" : "server",
        order.uri,                std::to_string(order.users),
        std::to_string(order.seconds), std::to_string(order.seed)};
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    Child child;
    const int error =
        posix_spawn(&child.pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    if (error != 0)
        throw std::runtime_error(std::string("cannot start a client: ") + std::strerror(error));
    child.in = toChild[1];
    child.out = fromChild[0];
    return child;
}

// N clients of one side: started, made ready, released together, heard.
Round runRound(bool file, bool gatehold, bool guarded, int clients, std::uint64_t seed)
{
    Setup &s = setup();
    const double seconds = benchSeconds();
    std::vector<Child> children;
    const auto reap = [&] {
        for (Child &c : children) {
            ::close(c.in);
            ::close(c.out);
            int status = 0;
            ::waitpid(c.pid, &status, 0);
        }
    };
    try {
        for (int i = 0; i < clients; ++i)
            children.push_back(spawnClient({gatehold, file, guarded,
                                            file ? s.directory() : s.uri(), s.rows(), seconds,
                                            seed * 1000 + std::uint64_t(i)}));
        for (Child &c : children) {
            char ready = 0;
            if (!readAll(c.out, &ready, 1) || ready != 'R')
                throw std::runtime_error("a client failed before it was ready");
        }
        for (Child &c : children)
            if (!writeAll(c.in, "G", 1))
                throw std::runtime_error("a client went away before the start");
        std::vector<std::int64_t> times;
        double cpu = 0;
        for (Child &c : children) {
            std::uint64_t count = 0;
            if (!readAll(c.out, &count, sizeof count))
                throw std::runtime_error("a client failed while logging in (its reason is on"
                                         " stderr, as \"client: ...\")");
            const std::size_t first = times.size();
            times.resize(first + count);
            if (!readAll(c.out, times.data() + first, count * sizeof(std::int64_t)))
                throw std::runtime_error("a client's times were cut short");
            double its = 0;
            if (!readAll(c.out, &its, sizeof its))
                throw std::runtime_error("a client's CPU time is missing");
            cpu += its;
        }
        reap();
        Round round;
        round.loginsPerSecond = double(times.size()) / seconds;
        round.p50Us = percentile(times, 0.50);
        round.p99Us = percentile(times, 0.99);
        round.clientCpuUs = times.empty() ? 0 : cpu / double(times.size());
        return round;
    } catch (...) {
        for (Child &c : children)
            ::kill(c.pid, SIGKILL);
        reap();
        throw;
    }
}

// The round trips of one login through the library on the server, counted
// on the wire (PgWireCounter) over 200 logins after a first one.
double roundTripsPerLogin(bool guarded)
{
    Setup &s = setup();
    bench::PgWireCounter wire(s.server().SocketFile(), s.server().Port());
    std::string uri = s.uri();
    const std::string direct = "host=" + s.server().SocketDirectory();
    uri.replace(uri.find(direct), direct.size(), "host=" + wire.SocketDirectory());
    TDatabase db;
    db.SetDatabaseName(guarded ? "counted-guarded" : "counted-plain");
    db.SetDriverName("STANDARD");
    db.Params().Add("PATH=" + uri);
    db.Open();
    TTable t;
    t.SetDatabaseName(db.DatabaseName());
    t.SetTableName(guarded ? kGuardedTable : kPlainTable);
    t.SetIndexFieldNames(UsersIndex::ByUserName);
    t.Open();
    const TAuthenticator authenticator(t);
    constexpr int kCounted = 200;
    authenticator.Attempt(bench::BenchUserName(0), kPassword);
    const std::int64_t before = wire.RoundTrips();
    for (int i = 1; i <= kCounted; ++i)
        if (authenticator.Attempt(bench::BenchUserName(i), kPassword).Outcome
            != TLoginOutcome::LoggedIn)
            throw std::runtime_error("a counted login failed");
    return double(wire.RoundTrips() - before) / kCounted;
}

// Why each failed round failed, by case (caseName), in order.
std::map<std::string, std::vector<std::string>> &failedRounds()
{
    static std::map<std::string, std::vector<std::string>> failed;
    return failed;
}

std::string caseName(const benchmark::State &state)
{
    return "file:" + std::to_string(state.range(0)) + "/guarded:" + std::to_string(state.range(1))
           + "/clients:" + std::to_string(state.range(2));
}

// Both sides in each repetition, one after the other, the first in turn.
void BM_PgClients(benchmark::State &state)
{
    bench::Guarded(state, [&] {
        static std::uint64_t rounds = 0;
        const bool file = state.range(0) != 0;
        const bool guarded = state.range(1) != 0;
        const int clients = int(state.range(2));
        state.SetLabel(std::string(file ? "file " : "server ")
                       + (guarded ? "lockout+audit" : "plain"));
        for (auto _ : state) {
            ++rounds;
            const bool gateholdFirst = rounds % 2 == 1;
            Round gatehold, raw;
            state.SetIterationTime(2 * benchSeconds());
            try {
                for (const bool side : {gateholdFirst, !gateholdFirst})
                    (side ? gatehold : raw) = runRound(file, side, guarded, clients, rounds);
            } catch (const std::exception &e) {
                // The round fails, and is reported so; the next goes on. Not
                // as the benchmark library's error: its statistics over
                // rounds of which some failed (Google Benchmark 1.7's
                // ComputeStats) have crashed this program.
                failedRounds()[caseName(state)].push_back(e.what());
                state.counters["failed"] = 1;
                continue;
            }
            state.counters["failed"] = 0;
            state.counters["gatehold_per_s"] = gatehold.loginsPerSecond;
            state.counters["raw_per_s"] = raw.loginsPerSecond;
            state.counters["ratio"] =
                raw.loginsPerSecond > 0 ? gatehold.loginsPerSecond / raw.loginsPerSecond : 0;
            state.counters["gatehold_p50_us"] = gatehold.p50Us;
            state.counters["gatehold_p99_us"] = gatehold.p99Us;
            state.counters["raw_p50_us"] = raw.p50Us;
            state.counters["raw_p99_us"] = raw.p99Us;
            state.counters["gatehold_client_cpu_us"] = gatehold.clientCpuUs;
            state.counters["raw_client_cpu_us"] = raw.clientCpuUs;
        }
    });
}
BENCHMARK(BM_PgClients)
    ->ArgsProduct({{0, 1}, {0, 1}, {1, 8, 32, kMaxClients}})
    ->ArgNames({"file", "guarded", "clients"})
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(bench::Rounds(3))
    ->Unit(benchmark::kSecond);

// The console's report of every round, then one line per case: the median
// over its rounds of each figure, and the ratio's spread and rounds.
class ClientsReporter : public benchmark::ConsoleReporter {
public:
    ClientsReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            const std::string name = run.run_name.function_name + "/" + run.run_name.args;
            auto it = std::find_if(cases_.begin(), cases_.end(),
                                   [&](const Case &c) { return c.name == name; });
            if (it == cases_.end())
                it = cases_.insert(cases_.end(), Case{name, run.report_label, {}, {}});
            if (run.error_occurred) {
                it->failures.push_back(run.error_message);
                continue;
            }
            if (it->label.empty())
                it->label = run.report_label;
            if (const auto failed = run.counters.find("failed");
                failed != run.counters.end() && failed->second.value != 0) {
                auto &why = failedRounds()[run.run_name.args];
                it->failures.push_back(why.empty() ? std::string("(no reason kept)") : why.front());
                if (!why.empty())
                    why.erase(why.begin());
                continue;
            }
            for (const auto &[counter, value] : run.counters)
                it->figures[counter].rounds.push_back(value.value);
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-48s %12s %8s %8s %8s %12s %8s %8s %8s  %s\n", "median of the rounds",
                    "Gatehold /s", "p50 us", "p99 us", "cpu us", "raw /s", "p50 us", "p99 us",
                    "cpu us", "ratio (spread; each round)");
        for (const Case &c : cases_) {
            const auto median = [&](const char *name) {
                const auto it = c.figures.find(name);
                return it == c.figures.end() ? 0.0 : it->second.median();
            };
            const auto ratio = c.figures.find("ratio");
            const std::string title = c.name + " " + c.label;
            if (ratio != c.figures.end() && !ratio->second.rounds.empty())
                std::printf("%-48s %12.0f %8.0f %8.0f %8.0f %12.0f %8.0f %8.0f %8.0f  %s %s\n",
                            title.c_str(), median("gatehold_per_s"), median("gatehold_p50_us"),
                            median("gatehold_p99_us"), median("gatehold_client_cpu_us"),
                            median("raw_per_s"), median("raw_p50_us"), median("raw_p99_us"),
                            median("raw_client_cpu_us"), ratio->second.text().c_str(),
                            ratio->second.median() >= kTarget ? "met" : "MISSED");
            for (const std::string &why : c.failures)
                std::printf("%-48s a round FAILED: %s\n", title.c_str(), why.c_str());
        }
        std::printf("(target: ratio >= %.2f)\n", kTarget);
        try {
            std::printf("Round trips of a login through the library on the server: %.2f plain,"
                        " %.2f with lockout and the trail (the peer: 1 and 3)\n",
                        roundTripsPerLogin(false), roundTripsPerLogin(true));
        } catch (const std::exception &e) {
            std::printf("Round trips not counted: %s\n", e.what());
        }
    }

private:
    struct Case {
        std::string name, label;
        std::map<std::string, bench::Spread> figures; // by counter
        std::vector<std::string> failures;
    };
    std::vector<Case> cases_; // in the order first seen
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv); // PgServer runs the server's programs with QProcess
    if (argc == 9 && std::string(argv[1]) == "--client") {
        ClientOrder order;
        order.gatehold = std::string(argv[2]) == "gatehold";
        order.guarded = std::string(argv[3]) == "guarded";
        order.file = std::string(argv[4]) == "file";
        order.uri = argv[5];
        order.users = std::atoi(argv[6]);
        order.seconds = std::atof(argv[7]);
        order.seed = std::strtoull(argv[8], nullptr, 10);
        try {
            return runClient(order);
        } catch (const Exception &e) {
            std::fprintf(stderr, "client: %s\n", e.Message().c_str());
        } catch (const std::exception &e) {
            std::fprintf(stderr, "client: %s\n", e.what());
        }
        return 1;
    }
    // A client that dies leaves a pipe that nobody reads: the write fails
    // and says so, rather than ending this process.
    ::signal(SIGPIPE, SIG_IGN);
    ClientsReporter reporter;
    const int status = bench::RunInterleaved(argc, argv, reporter);
    setupInstance.reset(); // stops the server and removes its directory
    return status;
}
