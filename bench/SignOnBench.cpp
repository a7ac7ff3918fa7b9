// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// A sign-on with a Kerberos ticket on a server-secured users table, whose
// server checks the ticket (GSSAPI) for the members of the table's
// directory role. Through the library a sign-on is: a database whose PATH
// is the server's TCP URI, a table on it, TAuthenticator::SignOn (reading
// the person's ticket from the credentials cache through GSSAPI, then the
// table opened as the role the ticket names, without a password: the
// connection, then the one statement that records the login through the
// server's function and returns his row), his level read from that row,
// then closing. Beside it, in the same run, two peers:
// - its floor, the bare libpq connection as the same person with the same
//   ticket (PQconnectdb of postgresql://localhost:PORT/DB?user=amy: GSSAPI
//   authentication over GSS encryption, as the server's hostgssenc line
//   demands) and PQfinish;
// - what a competent developer would write by hand for the same work: that
//   connection, then in one request the table's own trail call (its
//   record_login function) and one query reading the person's level from
//   the view, then PQfinish.
// The targets are those a password login on such a table is held to
// (bench_securedlogin): 1.3 beside the bare connection, 1.1 beside the
// hand-written one.
//
// Everything is a throwaway of this run, on this machine: a Kerberos realm
// with its KDC (the tests' KerberosRealm), and a durable PostgreSQL server
// (the tests' PgServer: fsync and synchronous commit on, as a production
// server is) listening on 127.0.0.1 with the service's keytab. One
// principal, amy, signs on over and over: a credentials cache holds one
// person's tickets. Her service ticket for postgres/localhost is fetched
// from the KDC at the first connection (made here before anything is
// timed) and kept in the cache; from then on every connection, the
// library's and the peers' alike, presents that cached ticket and asks the
// KDC nothing. Times are wall-clock: most of a sign-on is waiting for the
// server, which CPU time would leave out.
//
// Round trips are not counted here, as bench_securedlogin counts them: the
// counting relay (PgWireCounter) stands before a Unix socket, where the
// server accepts no GSSAPI, and a GSS-encrypted connection could not be
// read on the wire anyway. The sign-on's statements are those of a password
// login (bench_securedlogin counts them); only the connection differs.
//
// BM_SignOn_Paired and BM_SignOn_PairedHand run the sign-on and one peer in
// turn within each iteration, timing each on its own: the fairer comparison
// on a machine busy with other work, and where the ratios are reported.
// BM_SignOn_Ticket is the part that no peer does: reading the ticket
// (KerberosTicket()). GATEHOLD_BENCH_ROUNDS sets the rounds (5). Steadier
// still: `taskset -c N bench_signon`.

#include <Authenticator.h>
#include <Database.h>
#include <Exceptions.h>
#include <KerberosTicket.h>
#include <SecuredUsersTable.h>
#include <ServerSecured.h>
#include <Table.h>
#include <UsersTable.h>

#include "Guarded.h"
#include "LibpqBench.h"
#include "KerberosRealm.h"
#include "PairedReporter.h"
#include "PgServer.h"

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
using gatehold::testing::KerberosRealm;
using gatehold::testing::PgServer;
using gatehold::testing::PgServerOptions;
using Clock = std::chrono::steady_clock;

constexpr const char *kTable = "staff";
constexpr const char *kPerson = "amy";
constexpr const char *kTicketPassword = "amy-in-kerberos";
constexpr int kLevel = 3;
constexpr int kOthers = 99;         // persons with passwords of ours beside her
constexpr double kTarget = 1.3;     // beside the bare connection
constexpr double kHandTarget = 1.1; // beside the sign-on written by hand

// The server's options: GSSAPI over GSS encryption for the directory's
// people, their principals mapped to role names without the realm.
PgServerOptions serverOptions(KerberosRealm &realm)
{
    PgServerOptions options;
    options.durable = true;
    options.tcp = true;
    options.keytab = realm.ServiceKeytab("postgres", "localhost");
    options.hbaLines = {"hostgssenc all +" + DirectoryRoleName(DefaultRolePrefix(kTable))
                        + " 127.0.0.1/32 gss include_realm=1 krb_realm=" + realm.Realm()
                        + " map=gatehold"};
    options.identLines = {"gatehold /^(.*)@GATEHOLD\\.TEST$ \\1"};
    return options;
}

// The realm and amy's ticket, and the server with its server-secured users
// table: amy from the directory, and beside her persons whose passwords
// are the table's, as in bench_securedlogin.
class Setup {
public:
    Setup() : realm_(), server_(serverOptions(realm_))
    {
        const std::string adminUri = server_.CreateDatabase();
        const std::string database = PgServer::DatabaseOf(adminUri);
        std::vector<TServerPerson> persons;
        TServerPerson amy{kPerson, "Pond, Amy", "", 0, kLevel};
        amy.FromDirectory = true;
        persons.push_back(amy);
        for (int i = 0; i < kOthers; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "person%03d", i);
            persons.push_back({name, "Person " + std::to_string(i),
                               std::string("Pw-") + name + "-7", 0, i % (kNoAccess + 1)});
        }
        CreateSecuredUsersTable(adminUri, kTable, {}, persons);
        realm_.AddPrincipal(kPerson, kTicketPassword);
        realm_.Kinit(kPerson, kTicketPassword);
        uri_ = server_.TcpUri(database);
        peerUri_ = uri_ + "?user=" + kPerson;
        checkFloor();
    }

    // The URI without a user, as an application's TableDir holds it.
    const std::string &uri() const { return uri_; }
    // The bare connection's: the same, naming amy.
    const std::string &peerUri() const { return peerUri_; }

private:
    // The floor is what it claims to be: the connection GSS-encrypted, no
    // password (amy has none: the server's only line for her is gss). Made
    // before anything is timed, it also puts the service ticket into the
    // cache.
    void checkFloor() const
    {
        PGconn *c = PQconnectdb(peerUri_.c_str());
        std::string fault;
        if (PQstatus(c) != CONNECTION_OK)
            fault = std::string("cannot connect with the ticket: ") + PQerrorMessage(c);
        else if (PQgssEncInUse(c) == 0)
            fault = "the bare connection is not GSS-encrypted";
        else if (PQconnectionUsedPassword(c) != 0)
            fault = "the bare connection used a password, not the ticket";
        PQfinish(c);
        if (!fault.empty())
            throw std::runtime_error(fault);
    }

    KerberosRealm realm_; // before the server, which takes its settings
    PgServer server_;
    std::string uri_;
    std::string peerUri_;
};

bench::MadeOnce<Setup> setupInstance;

// A realm that cannot be made here is said at every use.
Setup &setup()
{
    return setupInstance.Get([] {
        if (const std::string missing = KerberosRealm::Missing(); !missing.empty())
            throw std::runtime_error("no Kerberos realm can be made here: " + missing);
        return std::make_unique<Setup>();
    });
}

// The sign-on through the library: the authenticator reads the ticket,
// opens the table as its role and reads the row. Closing is the end of the
// object.
class GateholdSignOn {
public:
    GateholdSignOn(const std::string &databaseName, const std::string &uri)
    {
        db_.SetDatabaseName(databaseName);
        db_.SetDriverName("STANDARD");
        db_.Params().Add("PATH=" + uri);
        db_.Open();
        table_.SetDatabaseName(databaseName);
        table_.SetTableName(kTable);
        table_.SetIndexFieldNames(UsersIndex::ByUserName);
        std::string why;
        attempt_ = TAuthenticator(table_).SignOn(&why);
        if (attempt_.Outcome != TLoginOutcome::LoggedIn)
            throw std::runtime_error("the sign-on was refused: " + why);
    }

    const TUserRow &User() const { return attempt_.User; }

private:
    TDatabase db_;
    TTable table_; // closes before the database goes
    TLoginAttempt attempt_;
};

int signOnGatehold(const std::string &databaseName, const std::string &uri)
{
    const GateholdSignOn signOn(databaseName, uri);
    const TUserRow &user = signOn.User();
    if (user.UserName != kPerson || user.Access != kLevel)
        throw std::runtime_error("signed on as " + user.UserName + " at level "
                                 + std::to_string(user.Access) + ", not as " + kPerson
                                 + " at level " + std::to_string(kLevel));
    return user.Access;
}

void BM_SignOn_Peer(benchmark::State &state)
{
    bench::Guarded(state, [&] {
        const Setup &s = setup();
        for (auto _ : state)
            bench::Connect(s.peerUri());
        state.SetItemsProcessed(state.iterations());
    });
}

void BM_SignOn_HandPeer(benchmark::State &state)
{
    bench::Guarded(state, [&] {
        const Setup &s = setup();
        for (auto _ : state)
            if (bench::HandLogin(s.peerUri(), kTable) != kLevel)
                throw std::runtime_error("amy read at the wrong level by hand");
        state.SetItemsProcessed(state.iterations());
    });
}

void BM_SignOn_Gatehold(benchmark::State &state)
{
    bench::Guarded(state, [&] {
        const Setup &s = setup();
        int access = 0;
        for (auto _ : state) {
            access = signOnGatehold("bench", s.uri());
            benchmark::DoNotOptimize(access);
        }
        state.SetItemsProcessed(state.iterations());
    });
}

// What the sign-on does that neither peer does: reading the ticket from the
// credentials cache through GSSAPI.
void BM_SignOn_Ticket(benchmark::State &state)
{
    bench::Guarded(state, [&] {
        setup();
        for (auto _ : state) {
            std::string why;
            const std::optional<TKerberosTicket> ticket = KerberosTicket(&why);
            if (!ticket)
                throw std::runtime_error("no ticket: " + why);
            benchmark::DoNotOptimize(ticket->SecondsLeft);
        }
        state.SetItemsProcessed(state.iterations());
    });
}

// Both in each iteration, a short run of sign-ons and then as many of the
// peer's (or the other way round, in turn), each run timed on its own: on
// a machine doing other work, this is the comparison that the load weighs
// on alike.
constexpr int kPairedRun = 4;

void pairedSignOns(benchmark::State &state, bool byHand)
{
    bench::Guarded(state, [&] {
        const Setup &s = setup();
        Clock::duration gateholdTime{}, peerTime{};
        bool gateholdFirst = true;
        int access = 0;
        for (auto _ : state) {
            for (const bool gateholdNow : {gateholdFirst, !gateholdFirst}) {
                const Clock::time_point start = Clock::now();
                for (int i = 0; i < kPairedRun; ++i) {
                    if (gateholdNow)
                        access = signOnGatehold("bench-paired", s.uri());
                    else if (byHand)
                        access = bench::HandLogin(s.peerUri(), kTable);
                    else
                        bench::Connect(s.peerUri());
                    benchmark::DoNotOptimize(access);
                }
                (gateholdNow ? gateholdTime : peerTime) += Clock::now() - start;
            }
            gateholdFirst = !gateholdFirst;
        }
        bench::ReportPaired(state, gateholdTime, peerTime, kPairedRun,
                            byHand ? "hand_us" : "peer_us");
    });
}

void BM_SignOn_Paired(benchmark::State &state)
{
    pairedSignOns(state, false);
}

void BM_SignOn_PairedHand(benchmark::State &state)
{
    pairedSignOns(state, true);
}

// Repeated, the rounds of all shuffled together (see main), so that what
// else the machine is doing weighs on each alike; the medians compare.
void rounds(benchmark::internal::Benchmark *b)
{
    b->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(bench::Rounds(5));
}
BENCHMARK(BM_SignOn_Peer)->Apply(rounds);
BENCHMARK(BM_SignOn_HandPeer)->Apply(rounds);
BENCHMARK(BM_SignOn_Gatehold)->Apply(rounds);
BENCHMARK(BM_SignOn_Ticket)->Apply(rounds);
BENCHMARK(BM_SignOn_Paired)->Apply(rounds);
BENCHMARK(BM_SignOn_PairedHand)->Apply(rounds);

// The summary of the sign-on beside its peers, and then the ticket's part
// of it: each round of BM_SignOn_Ticket, in microseconds per call.
class SignOnReporter : public bench::PairedReporter {
public:
    SignOnReporter()
        : PairedReporter(
              std::vector<bench::PairedNames>{
                  {"BM_SignOn_Gatehold", "BM_SignOn_Peer", "Sign-on with a Kerberos ticket",
                   "bare GSSAPI connection", kTarget, "BM_SignOn_Paired"},
                  {"BM_SignOn_Gatehold", "BM_SignOn_HandPeer", "Sign-on with a Kerberos ticket",
                   "hand-written sign-on", kHandTarget, "BM_SignOn_PairedHand"}},
              [this] { printTicket(); })
    {
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        PairedReporter::ReportRuns(runs);
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred
                && run.run_name.function_name == "BM_SignOn_Ticket")
                ticket_.rounds.push_back(run.GetAdjustedRealTime()
                                         / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e6);
    }

private:
    void printTicket() const
    {
        if (!ticket_.rounds.empty())
            std::printf("Reading the ticket (KerberosTicket), which neither peer does"
                        " (median wall time over the rounds, us; spread and rounds in"
                        " brackets): %s\n",
                        ticket_.text("%.1f").c_str());
    }

    bench::Spread ticket_;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv); // the fixtures run the servers' programs with QProcess
    SignOnReporter reporter;
    const int status = gatehold::bench::RunInterleaved(argc, argv, reporter);
    setupInstance.reset(); // stops the server and the KDC, and removes their directories
    return status;
}
