// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// A login against a users table on a PostgreSQL server: FindKey on the user
// name, then the five fields a login reads (User Name, Real Name, Password,
// UserId, Access). Beside it, in the same run on the same table and keys,
// the bare libpq prepared point query (PQexecPrepared, binary in and out)
// that fetches the same five fields: the login should cost at most 1.5 times
// that. Opening the table is not part of a login.
//
// The server is a throwaway one started here (the tests' PgServer), on this
// machine, reached through its Unix socket. Times are wall-clock: most of a
// login is waiting for the server, which CPU time would leave out.
//
// Round trips are counted on the wire (PgWireCounter): the server's
// ReadyForQuery messages while a login runs, through a relay that only the
// counting pass uses. The raw query is counted the same way, as a check of
// the method (one per query).
//
// BM_PgLogin_Paired runs both in turn within each iteration, timing each on
// its own: the fairer comparison on a machine busy with other work. Steadier
// still there: `taskset -c N bench_pglogin`. The server started here
// inherits the CPU, so the client and the server processes share it and
// every round trip costs the same two switches, rather than a wake-up on
// whichever core the scheduler last left a server process.
//
// GATEHOLD_BENCH_ROWS sets the table's size (1,000,000 by default).

#include <Database.h>
#include <Exceptions.h>
#include <Session.h>
#include <Table.h>
#include <TableFile.h>
#include <UsersTable.h>

#include "PgServer.h"
#include "PgWireCounter.h"
#include "Guarded.h"
#include "LibpqBench.h"
#include "PairedReporter.h"
#include "UsersFill.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace gatehold;
using gatehold::testing::PgServer;

constexpr const char *kTable = "users";
constexpr const char *kTablePassword = "bench-table-password";
constexpr std::uint64_t kSeed = 20240611;
// Enough distinct keys that lookups wander over the whole index rather than
// a few cached pages.
constexpr std::size_t kKeyCount = std::size_t(1) << 16;
constexpr int kCountedLogins = 1000;
constexpr double kTarget = 1.5;

using bench::Connection;
using bench::Result;

// The server, and on it a protected users table made by the library and
// filled in one statement: varied real names and access levels, ten
// bytes of "Password" each. The rows go in shuffled by user name, as users
// are added in real life, so the name index has the layout of a grown
// table rather than a bulk-loaded one.
class Setup {
public:
    Setup() : rows_(bench::BenchRows(1'000'000))
    {
        Session->AddPassword(TEncipheredPassword(kTablePassword));
        uri_ = server_.CreateDatabase();
        const auto start = std::chrono::steady_clock::now();
        CreateTable(TTableLocation{uri_, kTable}, UsersTableDef(), TEncipheredPassword(kTablePassword),
                    TKdfLimit::Min);
        Connection c = bench::Connect(uri_);
        bench::Exec(c.get(), "SELECT setseed(0.5)");
        bench::Exec(c.get(),
             "INSERT INTO \"" + std::string(kTable)
                 + "\" (\"User Name\", \"Real Name\", \"Password\", \"Access\")"
                   " SELECT 'user' || lpad(i::text, 7, '0'),"
                   " (ARRAY['Andersson','Bauer','Castellanos','Dubois','Eriksen','Fitzgerald',"
                   "'García','Hoffmann','Ivanova','Jankowski','Kowalczyk','Lindqvist','Müller',"
                   "'Nakamura','O''Connor','Petrović','Quispe','Rasmussen','Schmidt','Tanaka',"
                   "'Umarov','Van der Berg','Wójcik','Okonkwo-Smith'])[1 + (i * 7) % 24]"
                   " || ', ' || (ARRAY['Anna','Bernd','Chiara','Dmitri','Elif','Fatima',"
                   "'Gustav','Hannah','Ignacio','Jasmin','Kenji','Lucía','Mateusz','Nadia',"
                   "'Oskar','Priya','Quentin','Rosalind','Sven','Tomasz','Ursula','Viktor',"
                   "'Wilhelmina','Xavier','Yusuf','Zofia','Margaret','Olufemi'])[1 + (i / 3) % 28],"
                   " substring(decode(md5(i::text), 'hex') from 1 for 10),"
                   " (i * 13) % 11"
                   " FROM generate_series(0, "
                 + std::to_string(rows_ - 1) + ") AS s(i) ORDER BY random()");
        // Visibility and statistics settled, so the first lookups do not pay
        // for them.
        bench::Exec(c.get(), "VACUUM ANALYZE \"" + std::string(kTable) + "\"");
        fillSeconds_ =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::fprintf(stderr, "%d rows on the server in %.1f s\n", rows_, fillSeconds_);
    }

    ~Setup() { Session->RemovePassword(TEncipheredPassword(kTablePassword)); }

    int rows() const { return rows_; }
    const std::string &uri() const { return uri_; }
    PgServer &server() { return server_; }

    // The same random existing keys, in the same order, for every benchmark.
    const std::vector<std::string> &keys()
    {
        if (keys_.empty()) {
            std::mt19937_64 random(kSeed + std::uint64_t(rows_));
            std::uniform_int_distribution<int> pick(0, rows_ - 1);
            keys_.reserve(kKeyCount);
            for (std::size_t i = 0; i < kKeyCount; ++i)
                keys_.push_back(bench::BenchUserName(pick(random)));
        }
        return keys_;
    }

private:
    PgServer server_;
    int rows_;
    std::string uri_;
    double fillSeconds_ = 0;
    std::vector<std::string> keys_;
};

bench::MadeOnce<Setup> setupInstance;

Setup &setup()
{
    return setupInstance.Get([] { return std::make_unique<Setup>(); });
}

// A database connected to a server location under a name of its own.
struct Connected {
    TDatabase db;
    Connected(const std::string &name, const std::string &uri)
    {
        db.SetDatabaseName(name);
        db.SetDriverName("STANDARD");
        db.Params().Add("PATH=" + uri);
        db.Open();
    }
};

void openUsers(TTable &t, const std::string &databaseName)
{
    t.SetDatabaseName(databaseName);
    t.SetTableName(kTable);
    t.SetIndexFieldNames(UsersIndex::ByUserName);
    t.Open();
}

// What a login reads.
struct LoginRow {
    std::string user, real, password;
    int id = 0, access = 0;
};

bool loginGatehold(TTable &t, const std::string &key, LoginRow &row)
{
    const bool found = t.FindKey(key);
    row.user = t.FieldByName(UsersField::UserName).AsString();
    row.real = t.FieldByName(UsersField::RealName).AsString();
    row.password = t.FieldByName(UsersField::Password).AsString();
    row.id = t.FieldByName(UsersField::UserId).AsInteger();
    row.access = t.FieldByName(UsersField::Access).AsInteger();
    return found && row.user == key;
}

// The bare query: prepared once per connection, run with the key in binary
// form, the row returned in binary form.
class RawLogin {
public:
    explicit RawLogin(const std::string &uri) : conn_(bench::Connect(uri))
    {
        const Oid text = 25;
        const std::string sql =
            "SELECT \"User Name\", \"Real Name\", \"Password\", \"UserId\", \"Access\" FROM \""
            + std::string(kTable) + "\" WHERE \"User Name\" = $1";
        Result r(PQprepare(conn_.get(), "login", sql.c_str(), 1, &text));
        if (PQresultStatus(r.get()) != PGRES_COMMAND_OK)
            throw std::runtime_error(std::string("prepare: ") + PQerrorMessage(conn_.get()));
    }

    bool operator()(const std::string &key, LoginRow &row)
    {
        const char *values[] = {key.data()};
        const int lengths[] = {int(key.size())};
        const int formats[] = {1};
        Result r(PQexecPrepared(conn_.get(), "login", 1, values, lengths, formats, 1));
        if (PQresultStatus(r.get()) != PGRES_TUPLES_OK || PQntuples(r.get()) != 1)
            return false;
        const auto bytes = [&](int column) {
            return std::string(PQgetvalue(r.get(), 0, column),
                               std::size_t(PQgetlength(r.get(), 0, column)));
        };
        // Integers arrive as 8 bytes, most significant first.
        const auto integer = [&](int column) {
            const auto *p = reinterpret_cast<const unsigned char *>(PQgetvalue(r.get(), 0, column));
            std::uint64_t v = 0;
            for (int i = 0; i < PQgetlength(r.get(), 0, column); ++i)
                v = v << 8 | p[i];
            return int(std::int64_t(v));
        };
        row.user = bytes(0);
        row.real = bytes(1);
        row.password = bytes(2);
        row.id = integer(3);
        row.access = integer(4);
        return row.user == key;
    }

private:
    Connection conn_;
};

// Round trips, counted once per run on connections through the relay.
struct RoundTrips {
    double open = 0;       // opening the table, connection included
    double firstLogin = 0; // the first login after opening
    double perLogin = 0;   // each login after that
    double rawPerQuery = 0;
    double requestsPerLogin = 0; // Query and Sync messages sent, as a cross-check
};

const RoundTrips &roundTrips()
{
    static std::optional<RoundTrips> counted;
    if (counted)
        return *counted;
    Setup &s = setup();
    bench::PgWireCounter wire(s.server().SocketFile(), s.server().Port());
    std::string uri = s.uri();
    const std::string direct = "host=" + s.server().SocketDirectory();
    uri.replace(uri.find(direct), direct.size(), "host=" + wire.SocketDirectory());
    const std::vector<std::string> &keys = s.keys();
    LoginRow row;

    RoundTrips r;
    {
        Connected connected("bench-counted", uri);
        TTable t;
        const std::int64_t before = wire.RoundTrips();
        openUsers(t, "bench-counted");
        const std::int64_t opened = wire.RoundTrips();
        if (!loginGatehold(t, keys[0], row))
            throw std::runtime_error("FindKey missed " + keys[0]);
        const std::int64_t first = wire.RoundTrips();
        const std::int64_t requests = wire.Requests();
        for (int i = 1; i <= kCountedLogins; ++i)
            if (!loginGatehold(t, keys[std::size_t(i)], row))
                throw std::runtime_error("FindKey missed " + keys[std::size_t(i)]);
        r.open = double(opened - before);
        r.firstLogin = double(first - opened);
        r.perLogin = double(wire.RoundTrips() - first) / kCountedLogins;
        r.requestsPerLogin = double(wire.Requests() - requests) / kCountedLogins;
    }
    {
        RawLogin raw(uri);
        const std::int64_t before = wire.RoundTrips();
        for (int i = 1; i <= kCountedLogins; ++i)
            if (!raw(keys[std::size_t(i)], row))
                throw std::runtime_error("the query missed " + keys[std::size_t(i)]);
        r.rawPerQuery = double(wire.RoundTrips() - before) / kCountedLogins;
    }
    if (wire.Unreadable() > 0)
        throw std::runtime_error("a connection through the relay was encrypted; nothing counted");
    counted = r;
    return *counted;
}

void BM_PgLogin_Gatehold(benchmark::State &state)
{
    bench::Guarded(state, [&] {
        Setup &s = setup();
        const std::vector<std::string> &keys = s.keys();
        Connected connected("bench", s.uri());
        TTable t;
        openUsers(t, "bench");
        LoginRow row;
        std::size_t next = 0;
        for (auto _ : state) {
            const std::string &key = keys[next++ & (kKeyCount - 1)];
            const bool ok = loginGatehold(t, key, row);
            benchmark::DoNotOptimize(row);
            if (!ok) {
                state.SkipWithError(("FindKey missed " + key).c_str());
                break;
            }
        }
        const RoundTrips &trips = roundTrips();
        state.counters["rows"] = s.rows();
        state.counters["round_trips_per_login"] = trips.perLogin;
        state.counters["round_trips_first_login"] = trips.firstLogin;
        state.counters["round_trips_open"] = trips.open;
        state.counters["requests_per_login"] = trips.requestsPerLogin;
        state.SetItemsProcessed(state.iterations());
    });
}

void BM_PgLogin_RawLibpq(benchmark::State &state)
{
    bench::Guarded(state, [&] {
        Setup &s = setup();
        const std::vector<std::string> &keys = s.keys();
        RawLogin raw(s.uri());
        LoginRow row;
        std::size_t next = 0;
        for (auto _ : state) {
            const std::string &key = keys[next++ & (kKeyCount - 1)];
            const bool ok = raw(key, row);
            benchmark::DoNotOptimize(row);
            if (!ok) {
                state.SkipWithError(("the query missed " + key).c_str());
                break;
            }
        }
        state.counters["rows"] = s.rows();
        state.counters["round_trips_per_query"] = roundTrips().rawPerQuery;
        state.SetItemsProcessed(state.iterations());
    });
}

// Both in each iteration, a short run of logins and then as many raw
// queries (or the other way round, in turn), each run timed on its own: on
// a machine doing other work, this is the comparison that the load weighs
// on alike, since it changes far more slowly than one iteration takes. The
// runs keep each side on its own connection for a while, as a program does,
// rather than waking the other server process at every call. They look up
// different keys, so that neither finds the pages the other has just read.
constexpr int kPairedRun = 16;

void BM_PgLogin_Paired(benchmark::State &state)
{
    bench::Guarded(state, [&] {
        using Clock = std::chrono::steady_clock;
        Setup &s = setup();
        const std::vector<std::string> &keys = s.keys();
        Connected connected("bench-paired", s.uri());
        TTable t;
        openUsers(t, "bench-paired");
        RawLogin raw(s.uri());
        LoginRow row;
        Clock::duration gateholdTime{}, rawTime{};
        std::size_t next = 0;
        bool gateholdFirst = true;
        for (auto _ : state) {
            bool ok = true;
            for (const bool gateholdNow : {gateholdFirst, !gateholdFirst}) {
                const Clock::time_point start = Clock::now();
                for (int i = 0; i < kPairedRun; ++i) {
                    const std::size_t n = next + std::size_t(i);
                    ok &= gateholdNow ? loginGatehold(t, keys[n & (kKeyCount - 1)], row)
                                      : raw(keys[(n + kKeyCount / 2) & (kKeyCount - 1)], row);
                    benchmark::DoNotOptimize(row);
                }
                (gateholdNow ? gateholdTime : rawTime) += Clock::now() - start;
            }
            next += kPairedRun;
            gateholdFirst = !gateholdFirst;
            if (!ok) {
                state.SkipWithError("a lookup missed its key");
                break;
            }
        }
        bench::ReportPaired(state, gateholdTime, rawTime, kPairedRun);
    });
}

// Repeated, the repetitions of all shuffled together (see main), so that
// what else the machine is doing weighs on each alike; the medians compare.
BENCHMARK(BM_PgLogin_RawLibpq)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(bench::Rounds(5));
BENCHMARK(BM_PgLogin_Gatehold)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(bench::Rounds(5));
BENCHMARK(BM_PgLogin_Paired)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(bench::Rounds(5));

// The round trips of a login, and of the raw query.
void printRoundTrips()
{
    const RoundTrips &r = roundTrips();
    std::printf("Round trips (ReadyForQuery messages on the wire): %.2f per login,"
                " %.0f for the first login after opening, %.0f to open the table;"
                " raw query %.2f\n",
                r.perLogin, r.firstLogin, r.open, r.rawPerQuery);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv); // PgServer runs the server's programs with QProcess
    gatehold::bench::PairedReporter reporter(
        {"BM_PgLogin_Gatehold", "BM_PgLogin_RawLibpq", "Login on the server", "raw libpq", kTarget},
        printRoundTrips);
    const int status = gatehold::bench::RunInterleaved(argc, argv, reporter);
    setupInstance.reset(); // stops the server and removes its directory
    return status;
}
