// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// A login on a server-secured users table (ServerSecured.h), where each
// person is a role of the server and logs in to it as himself with
// SCRAM-SHA-256. Through the library a login is: a database whose PATH is
// the URI that logs in as the person, the table opened on it (the
// connection, then one statement that records the login through the
// server's function and returns the person's row; the first opening in the
// process reads the view's columns from the catalog before it), then
// FindUser and the level read from the current row, then closing. Beside
// it, in the same run and for the same persons, two peers:
// - its floor, the bare libpq connection as the person (PQconnectdb, which
//   runs the same SCRAM exchange) and PQfinish; the login should cost at
//   most 1.3 times that;
// - what a competent developer would write by hand for the same work: the
//   connection, then in one request the same trail call (the table's
//   record_login function) and one query reading the person's level from
//   the view, then PQfinish.
//
// The server is a throwaway one started here (the tests' PgServer), on this
// machine, reached through its Unix socket; it lets every role but the
// superuser in only with SCRAM-SHA-256. It is durable (fsync and
// synchronous commit on), as a production server is; the trail's login line
// is the one commit that the table's function lets go without waiting for
// its flush, for the login and the hand-written peer alike (both call it);
// the bare connection commits nothing. Times are wall-clock: most of a login
// is waiting for the server, which CPU time would leave out.
//
// Round trips are counted on the wire (PgWireCounter), through a relay that
// only the counting pass uses: ReadyForQuery messages (one per request
// cycle, and one for the whole start-up) and turns (every answer the client
// waits for, the SCRAM exchange's included).
//
// BM_SecuredLogin_Paired and BM_SecuredLogin_PairedHand run the login and
// one peer in turn within each iteration, timing each on its own: the
// fairer comparison on a machine busy with other work, and where the
// ratios are reported. GATEHOLD_BENCH_ROUNDS sets the rounds (5). Steadier
// still: `taskset -c N bench_securedlogin`.

#include <Authenticator.h>
#include <Database.h>
#include <Exceptions.h>
#include <SecuredUsersTable.h>
#include <ServerUri.h>
#include <Table.h>
#include <UsersTable.h>

#include "PgServer.h"
#include "PgWireCounter.h"
#include "Guarded.h"
#include "LibpqBench.h"
#include "PairedReporter.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace gatehold;
using gatehold::testing::PgServer;
using Clock = std::chrono::steady_clock;

constexpr const char *kTable = "staff";
constexpr int kPersons = 100;
constexpr double kTarget = 1.3;     // beside the bare connection
constexpr double kHandTarget = 1.1; // beside the login written by hand

struct Person {
    std::string name;
    std::string password;
    int access = kNoAccess;
};

// The server, and on it a server-secured users table of kPersons persons
// at every level, made by the superuser.
class Setup {
public:
    Setup() : server_({.durable = true})
    {
        const std::string adminUri = server_.CreateDatabase();
        database_ = PgServer::DatabaseOf(adminUri);
        std::vector<TServerPerson> persons;
        for (int i = 0; i < kPersons; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "person%03d", i);
            Person p{name, std::string("Pw-") + name + "-7", i % (kNoAccess + 1)};
            persons.push_back({p.name, "Person " + std::to_string(i), p.password, 0, p.access});
            persons_.push_back(std::move(p));
        }
        const auto start = Clock::now();
        CreateSecuredUsersTable(adminUri, kTable, {}, persons);
        std::fprintf(stderr, "%d persons on the server in %.1f s\n", kPersons,
                     std::chrono::duration<double>(Clock::now() - start).count());
    }

    PgServer &server() { return server_; }
    const std::vector<Person> &persons() const { return persons_; }
    const Person &person(std::size_t n) const { return persons_[n % persons_.size()]; }

    // The URI without a user, as an application's TableDir holds it; through
    // the relay in `wire` when one is given.
    std::string uri(const bench::PgWireCounter *wire = nullptr) const
    {
        std::string uri = server_.UriWithoutUser(database_);
        if (wire) {
            const std::string direct = "host=" + server_.SocketDirectory();
            uri.replace(uri.find(direct), direct.size(), "host=" + wire->SocketDirectory());
        }
        return uri;
    }

private:
    PgServer server_;
    std::string database_;
    std::vector<Person> persons_;
};

bench::MadeOnce<Setup> setupInstance;

Setup &setup()
{
    return setupInstance.Get([] { return std::make_unique<Setup>(); });
}

// The login through the library, in its two steps: opening the table as the
// person, then finding him and reading his level. Closing is the end of the
// object.
class GateholdLogin {
public:
    // The login the component makes: the authenticator opens the table as
    // the person and reads his row.
    GateholdLogin(const std::string &databaseName, const std::string &uri, const Person &p)
    {
        db_.SetDatabaseName(databaseName);
        db_.SetDriverName("STANDARD");
        db_.Params().Add("PATH=" + uri);
        db_.Open();
        table_.SetDatabaseName(databaseName);
        table_.SetTableName(kTable);
        table_.SetIndexFieldNames(UsersIndex::ByUserName);
        attempt_ = TAuthenticator(table_).Attempt(p.name, p.password);
        if (attempt_.Outcome != TLoginOutcome::LoggedIn)
            throw std::runtime_error("the login of " + p.name + " was refused");
    }

    int Access() const { return attempt_.User.Access; }

private:
    TDatabase db_;
    TTable table_; // closes before the database goes
    TLoginAttempt attempt_;
};

int loginGatehold(const std::string &databaseName, const std::string &base, const Person &p,
                  Clock::duration *openTime = nullptr)
{
    const Clock::time_point start = Clock::now();
    GateholdLogin login(databaseName, base, p);
    if (openTime)
        *openTime += Clock::now() - start;
    const int access = login.Access();
    if (access != p.access)
        throw std::runtime_error(p.name + " read at level " + std::to_string(access)
                                 + ", not " + std::to_string(p.access));
    return access;
}

// Round trips, counted once per run on connections through the relay, per
// login: request cycles (ReadyForQuery) and turns (every answer waited for).
struct RoundTrips {
    double peer = 0, peerTurns = 0;
    double hand = 0, handTurns = 0;
    double open = 0, openTurns = 0;   // the library's open, its connection included
    double level = 0, levelTurns = 0; // FindUser and the level, closing included
    double requests = 0;              // Query and Sync messages of a whole login
};

const RoundTrips &roundTrips()
{
    static std::optional<RoundTrips> counted;
    if (counted)
        return *counted;
    Setup &s = setup();
    bench::PgWireCounter wire(s.server().SocketFile(), s.server().Port());
    const std::string base = s.uri(&wire);
    const auto persons = double(s.persons().size());
    RoundTrips r;
    for (const Person &p : s.persons()) {
        const std::int64_t trips = wire.RoundTrips(), turns = wire.Turns();
        bench::Connect(ServerUriWithLogin(base, p.name, p.password));
        r.peer += double(wire.RoundTrips() - trips) / persons;
        r.peerTurns += double(wire.Turns() - turns) / persons;
    }
    for (const Person &p : s.persons()) {
        const std::int64_t trips = wire.RoundTrips(), turns = wire.Turns();
        bench::HandLogin(ServerUriWithLogin(base, p.name, p.password), kTable);
        r.hand += double(wire.RoundTrips() - trips) / persons;
        r.handTurns += double(wire.Turns() - turns) / persons;
    }
    for (const Person &p : s.persons()) {
        const std::int64_t trips = wire.RoundTrips(), turns = wire.Turns();
        const std::int64_t requests = wire.Requests();
        std::int64_t openTrips = 0, openTurns = 0;
        {
            GateholdLogin login("bench-counted", base, p);
            openTrips = wire.RoundTrips() - trips;
            openTurns = wire.Turns() - turns;
            if (login.Access() != p.access)
                throw std::runtime_error(p.name + " read at the wrong level");
        }
        r.open += double(openTrips) / persons;
        r.openTurns += double(openTurns) / persons;
        r.level += double(wire.RoundTrips() - trips - openTrips) / persons;
        r.levelTurns += double(wire.Turns() - turns - openTurns) / persons;
        r.requests += double(wire.Requests() - requests) / persons;
    }
    if (wire.Unreadable() > 0)
        throw std::runtime_error("a connection through the relay was encrypted; nothing counted");
    counted = r;
    return *counted;
}

void BM_SecuredLogin_Peer(benchmark::State &state)
{
    bench::Guarded(state, [&] {
        Setup &s = setup();
        const std::string base = s.uri();
        std::size_t next = 0;
        for (auto _ : state) {
            const Person &p = s.person(next++);
            bench::Connect(ServerUriWithLogin(base, p.name, p.password));
        }
        const RoundTrips &trips = roundTrips();
        state.counters["round_trips"] = trips.peer;
        state.counters["turns"] = trips.peerTurns;
        state.SetItemsProcessed(state.iterations());
    });
}

void BM_SecuredLogin_HandPeer(benchmark::State &state)
{
    bench::Guarded(state, [&] {
        Setup &s = setup();
        const std::string base = s.uri();
        std::size_t next = 0;
        for (auto _ : state) {
            const Person &p = s.person(next++);
            if (bench::HandLogin(ServerUriWithLogin(base, p.name, p.password), kTable) != p.access)
                throw std::runtime_error(p.name + " read at the wrong level by hand");
        }
        const RoundTrips &trips = roundTrips();
        state.counters["round_trips"] = trips.hand;
        state.counters["turns"] = trips.handTurns;
        state.SetItemsProcessed(state.iterations());
    });
}

void BM_SecuredLogin_Gatehold(benchmark::State &state)
{
    bench::Guarded(state, [&] {
        Setup &s = setup();
        const std::string base = s.uri();
        std::size_t next = 0;
        int access = 0;
        for (auto _ : state) {
            access = loginGatehold("bench", base, s.person(next++));
            benchmark::DoNotOptimize(access);
        }
        const RoundTrips &trips = roundTrips();
        state.counters["round_trips"] = trips.open + trips.level;
        state.counters["turns"] = trips.openTurns + trips.levelTurns;
        state.counters["round_trips_open"] = trips.open;
        state.counters["round_trips_level"] = trips.level;
        state.counters["requests"] = trips.requests;
        state.SetItemsProcessed(state.iterations());
    });
}

// Both in each iteration, a short run of library logins and then as many
// of the peer's (or the other way round, in turn), each run timed on its
// own: on a machine doing other work, this is the comparison that the load
// weighs on alike. Each side logs in the same persons.
constexpr int kPairedRun = 4;

void pairedLogins(benchmark::State &state, bool byHand)
{
    bench::Guarded(state, [&] {
        Setup &s = setup();
        const std::string base = s.uri();
        Clock::duration gateholdTime{}, openTime{}, peerTime{};
        std::size_t next = 0;
        bool gateholdFirst = true;
        int access = 0;
        for (auto _ : state) {
            for (const bool gateholdNow : {gateholdFirst, !gateholdFirst}) {
                const Clock::time_point start = Clock::now();
                for (int i = 0; i < kPairedRun; ++i) {
                    const Person &p = s.person(next + std::size_t(i));
                    if (gateholdNow)
                        access = loginGatehold("bench-paired", base, p, &openTime);
                    else if (byHand)
                        access = bench::HandLogin(
                            ServerUriWithLogin(base, p.name, p.password), kTable);
                    else
                        bench::Connect(ServerUriWithLogin(base, p.name, p.password));
                    benchmark::DoNotOptimize(access);
                }
                (gateholdNow ? gateholdTime : peerTime) += Clock::now() - start;
            }
            next += kPairedRun;
            gateholdFirst = !gateholdFirst;
        }
        bench::ReportPaired(state, gateholdTime, peerTime, kPairedRun,
                            byHand ? "hand_us" : "peer_us");
        state.counters["open_us"] = std::chrono::duration<double, std::micro>(openTime).count()
                                    / double(std::max<benchmark::IterationCount>(
                                        state.iterations(), 1))
                                    / kPairedRun;
        const RoundTrips &trips = roundTrips();
        state.counters["gatehold_round_trips"] = trips.open + trips.level;
        state.counters["peer_round_trips"] = byHand ? trips.hand : trips.peer;
        state.counters["gatehold_turns"] = trips.openTurns + trips.levelTurns;
        state.counters["peer_turns"] = byHand ? trips.handTurns : trips.peerTurns;
    });
}

void BM_SecuredLogin_Paired(benchmark::State &state)
{
    pairedLogins(state, false);
}

void BM_SecuredLogin_PairedHand(benchmark::State &state)
{
    pairedLogins(state, true);
}

// Repeated, the rounds of all shuffled together (see main), so that what
// else the machine is doing weighs on each alike; the medians compare.
void rounds(benchmark::internal::Benchmark *b)
{
    b->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(bench::Rounds(5));
}
BENCHMARK(BM_SecuredLogin_Peer)->Apply(rounds);
BENCHMARK(BM_SecuredLogin_HandPeer)->Apply(rounds);
BENCHMARK(BM_SecuredLogin_Gatehold)->Apply(rounds);
BENCHMARK(BM_SecuredLogin_Paired)->Apply(rounds);
BENCHMARK(BM_SecuredLogin_PairedHand)->Apply(rounds);

// The login beside the bare connection, and the round trips of each.
void printRoundTrips()
{
    const RoundTrips &r = roundTrips();
    std::printf("Round trips (ReadyForQuery on the wire): Gatehold %.2f (%.2f to open,"
                " %.2f to read the level), bare connection %.2f, by hand %.2f;"
                " turns (answers waited for): Gatehold %.2f, bare connection %.2f,"
                " by hand %.2f\n",
                r.open + r.level, r.open, r.level, r.peer, r.hand,
                r.openTurns + r.levelTurns, r.peerTurns, r.handTurns);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv); // PgServer runs the server's programs with QProcess
    gatehold::bench::PairedReporter reporter(
        std::vector<gatehold::bench::PairedNames>{
            {"BM_SecuredLogin_Gatehold", "BM_SecuredLogin_Peer",
             "Login on a server-secured table", "bare SCRAM connection", kTarget,
             "BM_SecuredLogin_Paired"},
            {"BM_SecuredLogin_Gatehold", "BM_SecuredLogin_HandPeer",
             "Login on a server-secured table", "hand-written login", kHandTarget,
             "BM_SecuredLogin_PairedHand"}},
        printRoundTrips);
    const int status = gatehold::bench::RunInterleaved(argc, argv, reporter);
    setupInstance.reset(); // stops the server and removes its directory
    return status;
}
