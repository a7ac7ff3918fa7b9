// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// Logging in is one FindKey on the users table. It must cost about what the
// bare SQLite point query under it costs, whatever the size of the table, and
// opening the table must not depend on its size either: at most 1.5 times
// what opening the file and reading its layout costs SQLite itself, at each
// size. The summary at the end gives those ratios for each size, from the
// medians and from the paired runs (BM_Open_Paired, BM_FindKey_Paired).
//
// GATEHOLD_BENCH_ROWS sets the size of the large table (1,000,000 by default);
// a small one of 1,000 rows runs beside it.

#include <Database.h>
#include <Exceptions.h>
#include <Session.h>
#include <Table.h>
#include <TableFile.h>
#include <UsersTable.h>

#include "Guarded.h"
#include "PairedReporter.h"
#include "UsersFill.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace gatehold;

constexpr const char *kDatabaseName = "bench";
constexpr const char *kTablePassword = "bench-table-password";
constexpr int kSmallRows = 1000;
constexpr std::uint64_t kSeed = 20240611;
// Enough distinct keys that lookups wander over the whole index rather than
// a few cached pages.
constexpr std::size_t kKeyCount = std::size_t(1) << 16;

int largeRows()
{
    if (const char *text = std::getenv("GATEHOLD_BENCH_ROWS")) {
        const long rows = std::strtol(text, nullptr, 10);
        if (rows > 0 && rows <= 9'999'999)
            return int(rows);
        std::fprintf(stderr, "GATEHOLD_BENCH_ROWS='%s' ignored (1 to 9999999)\n", text);
    }
    return 1'000'000;
}

void tableSizes(benchmark::internal::Benchmark *b)
{
    const int large = largeRows();
    b->Arg(std::min(kSmallRows, large));
    if (large > kSmallRows)
        b->Arg(large);
}

// The users tables of this run, built on first use and deleted at exit.
class Tables {
public:
    const std::string &dir()
    {
        if (!keyed_) {
            Session->AddPassword(TEncipheredPassword(kTablePassword));
            keyed_ = true;
        }
        return dir_.path();
    }

    // The table name within dir(), for a table of `rows` rows.
    std::string table(int rows)
    {
        const std::string name = "users" + std::to_string(rows) + ".db";
        if (built_.emplace(rows).second) {
            const std::string file = dir() + "/" + name;
            // Protected, as a real users table is: opening then checks the
            // session password (once; the verification is cached).
            CreateTable(file, UsersTableDef(), TEncipheredPassword(kTablePassword), TKdfLimit::Min);
            // Ten random bytes each: what is stored matters only for its size.
            bench::FillUsers(file, rows, kSeed, [](int, std::mt19937_64 &random) {
                std::uniform_int_distribution<int> pickByte(0, 255);
                std::string password(10, '\0');
                for (char &c : password)
                    c = char(pickByte(random));
                return password;
            });
        }
        return name;
    }

    std::string file(int rows) { return dir() + "/" + table(rows); }

private:
    bench::ScratchDir dir_;
    bool keyed_ = false;
    std::set<int> built_;
};

Tables &tables()
{
    static Tables instance;
    return instance;
}

// The same random existing keys, in the same order, for every benchmark of a
// table size.
const std::vector<std::string> &keys(int rows)
{
    static std::map<int, std::vector<std::string>> cache;
    auto [it, added] = cache.try_emplace(rows);
    if (added) {
        std::mt19937_64 random(kSeed + std::uint64_t(rows));
        std::uniform_int_distribution<int> pick(0, rows - 1);
        it->second.reserve(kKeyCount);
        for (std::size_t i = 0; i < kKeyCount; ++i)
            it->second.push_back(bench::BenchUserName(pick(random)));
    }
    return it->second;
}

// Resident memory now, in KiB; the peak (getrusage) would hide anything
// below the high-water mark that building the table left.
double residentKiB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    if (statm >> pages >> resident)
        return double(resident) * double(::sysconf(_SC_PAGESIZE)) / 1024.0;
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss);
}

double peakKiB()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss);
}

// SQLite's own heap, page caches included, is what could grow with
// the table; the process's resident size shows anything else.
void setMemoryCounters(benchmark::State &state, double before)
{
    const double after = residentKiB();
    state.counters["rss_KiB"] = after;
    state.counters["rss_growth_KiB"] = after - before;
    state.counters["peak_rss_KiB"] = peakKiB();
    state.counters["sqlite_heap_KiB"] = double(sqlite3_memory_used()) / 1024.0;
}

// A connected database named kDatabaseName over the tables' directory.
struct Connected {
    TDatabase db;
    Connected()
    {
        db.SetDatabaseName(kDatabaseName);
        db.SetDriverName("STANDARD");
        db.Params().Add("PATH=" + tables().dir());
        db.Open();
    }
};

void openUsers(TTable &t, const std::string &tableName)
{
    t.SetDatabaseName(kDatabaseName);
    t.SetTableName(tableName);
    t.SetIndexFieldNames("User Name");
    t.Open();
}

void BM_FindKey_Gatehold(benchmark::State &state)
{
    bench::Guarded(state, [&] {
        const int rows = int(state.range(0));
        const std::string tableName = tables().table(rows);
        const std::vector<std::string> &keyList = keys(rows);
        Connected connected;
        TTable t;
        openUsers(t, tableName);
        std::size_t next = 0;
        const double before = residentKiB();
        for (auto _ : state) {
            const std::string &key = keyList[next++ & (kKeyCount - 1)];
            const bool found = t.FindKey(key);
            std::string user = t.FieldByName("User Name").AsString();
            std::string real = t.FieldByName("Real Name").AsString();
            std::string password = t.FieldByName("Password").AsString();
            int id = t.FieldByName("UserId").AsInteger();
            int access = t.FieldByName("Access").AsInteger();
            benchmark::DoNotOptimize(found);
            benchmark::DoNotOptimize(user);
            benchmark::DoNotOptimize(real);
            benchmark::DoNotOptimize(password);
            benchmark::DoNotOptimize(id);
            benchmark::DoNotOptimize(access);
            if (!found || user != key) {
                state.SkipWithError(("FindKey missed " + key).c_str());
                break;
            }
        }
        setMemoryCounters(state, before);
        state.SetItemsProcessed(state.iterations());
    });
}
BENCHMARK(BM_FindKey_Gatehold)->Apply(tableSizes);

// The component finds a user by name even when the administration window has
// left the table in real-name order: the order goes to "User Name" for the
// search and back. What that costs beside a plain FindKey.
void BM_FindKey_NameInRealNameOrder(benchmark::State &state)
{
    bench::Guarded(state, [&] {
        const int rows = int(state.range(0));
        const std::vector<std::string> &keyList = keys(rows);
        Connected connected;
        TTable t;
        openUsers(t, tables().table(rows));
        t.SetIndexFieldNames("Real Name");
        std::size_t next = 0;
        for (auto _ : state) {
            const std::string &key = keyList[next++ & (kKeyCount - 1)];
            t.SetIndexFieldNames("User Name");
            const bool found = t.FindKey(key);
            t.SetIndexFieldNames("Real Name");
            std::string user = t.FieldByName("User Name").AsString();
            benchmark::DoNotOptimize(user);
            if (!found || user != key) {
                state.SkipWithError(("FindKey missed " + key).c_str());
                break;
            }
        }
        state.SetItemsProcessed(state.iterations());
    });
}
BENCHMARK(BM_FindKey_NameInRealNameOrder)->Apply(tableSizes);

// Walking the rows one by one, as a grid scrolls: each step is one indexed
// query from the row before.
void BM_Next_Gatehold(benchmark::State &state)
{
    bench::Guarded(state, [&] {
        Connected connected;
        TTable t;
        openUsers(t, tables().table(int(state.range(0))));
        t.First();
        for (auto _ : state) {
            t.Next();
            if (t.Eof())
                t.First();
            std::string user = t.FieldByName("User Name").AsString();
            benchmark::DoNotOptimize(user);
        }
        state.SetItemsProcessed(state.iterations());
    });
}
BENCHMARK(BM_Next_Gatehold)->Apply(tableSizes);

// A new order, then a step from the current row: what choosing an order in
// the administration window costs, including the one look per order at
// whether a field holds empty values (which only damaged files do).
void BM_OrderChangeThenNext_Gatehold(benchmark::State &state)
{
    bench::Guarded(state, [&] {
        Connected connected;
        TTable t;
        openUsers(t, tables().table(int(state.range(0))));
        t.FindKey(keys(int(state.range(0)))[0]);
        bool byRealName = false;
        for (auto _ : state) {
            byRealName = !byRealName;
            t.SetIndexFieldNames(byRealName ? "Real Name" : "User Name");
            t.Next();
            std::string user = t.FieldByName("User Name").AsString();
            benchmark::DoNotOptimize(user);
        }
        state.SetItemsProcessed(state.iterations());
    });
}
BENCHMARK(BM_OrderChangeThenNext_Gatehold)->Apply(tableSizes);

void BM_FindKey_RawSqlite(benchmark::State &state)
{
    bench::Guarded(state, [&] {
        const int rows = int(state.range(0));
        const std::string file = tables().file(rows);
        const std::vector<std::string> &keyList = keys(rows);
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            throw std::runtime_error("cannot open " + file);
        }
        sqlite3_stmt *select = nullptr;
        const char *sql = "SELECT \"User Name\", \"Real Name\", \"Password\", \"UserId\", \"Access\""
                          " FROM data WHERE \"User Name\" = ?";
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &select, nullptr)
            != SQLITE_OK) {
            const std::string message = sqlite3_errmsg(db);
            sqlite3_close(db);
            throw std::runtime_error(message);
        }
        const auto bytes = [select](int column) {
            const void *data = sqlite3_column_blob(select, column);
            const int size = sqlite3_column_bytes(select, column);
            return data ? std::string(static_cast<const char *>(data), std::size_t(size))
                        : std::string();
        };
        std::size_t next = 0;
        const double before = residentKiB();
        for (auto _ : state) {
            const std::string &key = keyList[next++ & (kKeyCount - 1)];
            sqlite3_bind_text(select, 1, key.data(), int(key.size()), SQLITE_STATIC);
            const bool found = sqlite3_step(select) == SQLITE_ROW;
            std::string user = bytes(0);
            std::string real = bytes(1);
            std::string password = bytes(2);
            int id = sqlite3_column_int(select, 3);
            int access = sqlite3_column_int(select, 4);
            sqlite3_reset(select);
            benchmark::DoNotOptimize(found);
            benchmark::DoNotOptimize(user);
            benchmark::DoNotOptimize(real);
            benchmark::DoNotOptimize(password);
            benchmark::DoNotOptimize(id);
            benchmark::DoNotOptimize(access);
            if (!found || user != key) {
                state.SkipWithError(("the query missed " + key).c_str());
                break;
            }
        }
        setMemoryCounters(state, before);
        state.SetItemsProcessed(state.iterations());
        sqlite3_finalize(select);
        sqlite3_close(db);
    });
}
BENCHMARK(BM_FindKey_RawSqlite)->Apply(tableSizes);

void BM_Open_Gatehold(benchmark::State &state)
{
    bench::Guarded(state, [&] {
        const std::string tableName = tables().table(int(state.range(0)));
        Connected connected;
        TTable t;
        t.SetDatabaseName(kDatabaseName);
        t.SetTableName(tableName);
        t.SetIndexFieldNames("User Name");
        for (auto _ : state) {
            t.Open();
            t.Close();
        }
    });
}

// The least a program does to read the table through SQLite itself: it
// opens the file and reads the table's layout, the fields and their types,
// which SQLite gives once it has read the file's schema; then it closes the
// file, as the table does. It checks nothing, where opening through the
// library checks the file's format and version, the layout a cursor relies
// on and the table password. It steps nothing: the layout needs no row and
// no read of the table, only the schema that preparing reads.
int openRaw(const std::string &file)
{
    sqlite3 *db = nullptr;
    sqlite3_stmt *select = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v3(db, "SELECT * FROM data", -1, 0, &select, nullptr);
    int typed = 0;
    if (rc == SQLITE_OK)
        for (int i = 0; i < sqlite3_column_count(select); ++i)
            typed += sqlite3_column_name(select, i) && sqlite3_column_decltype(select, i);
    sqlite3_finalize(select);
    sqlite3_close(db);
    if (rc != SQLITE_OK || typed == 0)
        throw std::runtime_error("cannot open " + file);
    return typed;
}

void BM_Open_RawSqlite(benchmark::State &state)
{
    bench::Guarded(state, [&] {
        const std::string file = tables().file(int(state.range(0)));
        for (auto _ : state)
            benchmark::DoNotOptimize(openRaw(file));
    });
}

// Both in each iteration, a short run of opens through the library and then
// as many raw ones (or the other way round, in turn), each run timed on its
// own: on a machine doing other work, the comparison that the load weighs on
// alike.
constexpr int kPairedRun = 8;

void BM_Open_Paired(benchmark::State &state)
{
    bench::Guarded(state, [&] {
        using Clock = std::chrono::steady_clock;
        const int rows = int(state.range(0));
        const std::string file = tables().file(rows);
        Connected connected;
        TTable t;
        t.SetDatabaseName(kDatabaseName);
        t.SetTableName(tables().table(rows));
        t.SetIndexFieldNames("User Name");
        Clock::duration gateholdTime{}, rawTime{};
        bool gateholdFirst = true;
        for (auto _ : state) {
            for (const bool gateholdNow : {gateholdFirst, !gateholdFirst}) {
                const Clock::time_point start = Clock::now();
                for (int i = 0; i < kPairedRun; ++i) {
                    if (gateholdNow) {
                        t.Open();
                        t.Close();
                    } else {
                        benchmark::DoNotOptimize(openRaw(file));
                    }
                }
                (gateholdNow ? gateholdTime : rawTime) += Clock::now() - start;
            }
            gateholdFirst = !gateholdFirst;
        }
        bench::ReportPaired(state, gateholdTime, rawTime, kPairedRun);
    });
}

// FindKey through the library and the same point query in SQLite itself, in
// turn in each iteration (runs of kFindRun each, the first changing), on
// the same keys: the comparison that the machine's other work weighs on
// alike. Each side reads the five fields of the row found.
constexpr int kFindRun = 64;

void BM_FindKey_Paired(benchmark::State &state)
{
    bench::Guarded(state, [&] {
        using Clock = std::chrono::steady_clock;
        const int rows = int(state.range(0));
        const std::vector<std::string> &keyList = keys(rows);
        Connected connected;
        TTable t;
        openUsers(t, tables().table(rows));
        sqlite3 *db = nullptr;
        sqlite3_stmt *select = nullptr;
        const std::string file = tables().file(rows);
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
            || sqlite3_prepare_v3(db,
                                  "SELECT \"User Name\", \"Real Name\", \"Password\", \"UserId\","
                                  " \"Access\" FROM data WHERE \"User Name\" = ?",
                                  -1, SQLITE_PREPARE_PERSISTENT, &select, nullptr)
                   != SQLITE_OK) {
            const std::string message = sqlite3_errmsg(db);
            sqlite3_close(db);
            throw std::runtime_error(message);
        }
        const auto gatehold = [&](const std::string &key) {
            const bool found = t.FindKey(key);
            std::string user = t.FieldByName("User Name").AsString();
            std::string real = t.FieldByName("Real Name").AsString();
            std::string password = t.FieldByName("Password").AsString();
            const int sum = t.FieldByName("UserId").AsInteger() + t.FieldByName("Access").AsInteger();
            benchmark::DoNotOptimize(real);
            benchmark::DoNotOptimize(password);
            benchmark::DoNotOptimize(sum);
            return found && user == key;
        };
        const auto raw = [&](const std::string &key) {
            sqlite3_bind_text(select, 1, key.data(), int(key.size()), SQLITE_STATIC);
            const bool found = sqlite3_step(select) == SQLITE_ROW;
            const auto bytes = [select](int column) {
                const void *data = sqlite3_column_blob(select, column);
                return data ? std::string(static_cast<const char *>(data),
                                          std::size_t(sqlite3_column_bytes(select, column)))
                            : std::string();
            };
            std::string user = bytes(0), real = bytes(1), password = bytes(2);
            const int sum = sqlite3_column_int(select, 3) + sqlite3_column_int(select, 4);
            sqlite3_reset(select);
            benchmark::DoNotOptimize(real);
            benchmark::DoNotOptimize(password);
            benchmark::DoNotOptimize(sum);
            return found && user == key;
        };
        Clock::duration gateholdTime{}, rawTime{};
        bool gateholdFirst = true;
        std::size_t next = 0;
        bool missed = false;
        for (auto _ : state) {
            for (const bool gateholdNow : {gateholdFirst, !gateholdFirst}) {
                const Clock::time_point start = Clock::now();
                for (int i = 0; i < kFindRun; ++i) {
                    const std::string &key = keyList[(next + std::size_t(i)) & (kKeyCount - 1)];
                    missed |= !(gateholdNow ? gatehold(key) : raw(key));
                }
                (gateholdNow ? gateholdTime : rawTime) += Clock::now() - start;
            }
            next += kFindRun;
            gateholdFirst = !gateholdFirst;
        }
        sqlite3_finalize(select);
        sqlite3_close(db);
        if (missed)
            throw std::runtime_error("a key was missed");
        bench::ReportPaired(state, gateholdTime, rawTime, kFindRun);
    });
}

// Repeated, the repetitions of all shuffled together (see main), so that
// what else the machine is doing weighs on each alike; the medians compare.
void openRuns(benchmark::internal::Benchmark *b)
{
    tableSizes(b);
    b->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(bench::Rounds(5));
}
BENCHMARK(BM_Open_Gatehold)->Apply(openRuns);
BENCHMARK(BM_Open_RawSqlite)->Apply(openRuns);
BENCHMARK(BM_Open_Paired)->Apply(openRuns);
BENCHMARK(BM_FindKey_Paired)->Apply(openRuns);

} // namespace

// Opening a table should cost at most this many times what the raw peer
// pays, at every size.
constexpr double kOpenTarget = 1.5;
// FindKey, beside the same point query in SQLite, at every size.
constexpr double kFindTarget = 1.5;

int main(int argc, char **argv)
{
    gatehold::bench::PairedReporter reporter(
        std::vector<gatehold::bench::PairedNames>{
            {"BM_Open_Gatehold", "BM_Open_RawSqlite", "Opening a users table", "raw SQLite",
             kOpenTarget, "BM_Open_Paired"},
            {"BM_FindKey_Gatehold", "BM_FindKey_RawSqlite", "FindKey", "raw SQLite",
             kFindTarget, "BM_FindKey_Paired"}},
        nullptr, "rows");
    return gatehold::bench::RunInterleaved(argc, argv, reporter);
}
