// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// What a login costs by how the users table stores passwords: the legacy
// cipher, and an Argon2id hash at each cost a table can be created with.
// A login is what TGatehold::Login asks of the table once the dialog is
// done: one attempt of the authenticator (find the user, check the password,
// read the row; neither lockout nor the trail is on here), and the ways a
// login fails side by side on a table with lockout on, which must take the
// same time.

#include <Authenticator.h>
#include <Exceptions.h>
#include <Lockout.h>
#include <NameDigest.h>
#include <Session.h>
#include <Table.h>
#include <TableFile.h>
#include <UsersTable.h>
#include <UsersTableFile.h>

#include "Guarded.h"
#include "UsersFill.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Some of its tables hash at the least cost, which a program takes only when
// told so.
[[maybe_unused]] const int kWeakCosts = ::setenv("GATEHOLD_TEST_ONLY_WEAK_KDF", "1", 0);

using namespace gatehold;

constexpr const char *kTablePassword = "bench-table-password";
constexpr const char *kUser = "amy";
constexpr const char *kPassword = "correct horse";

struct Storage {
    const char *name;
    TPasswordStorage storage;
};

const std::vector<Storage> &storages()
{
    static const std::vector<Storage> all = {
        {"legacy", kLegacyCipher},
        {"hashed_min", {true, TKdfLimit::Min}},
        {"hashed_interactive", {true, TKdfLimit::Interactive}},
        {"hashed_moderate", {true, TKdfLimit::Moderate}},
    };
    return all;
}

// A protected table of a few users for each way of storing, made by the
// library as the tool makes one.
std::string tableFile(int storage)
{
    static bench::ScratchDir dir;
    const std::string file = dir.path() + "/users-" + storages()[std::size_t(storage)].name + ".db";
    static std::vector<bool> built(storages().size());
    if (!built[std::size_t(storage)]) {
        CreateUsersTable(file, std::string(kTablePassword),
                         {{"master", "Master", "m4ster", kStrongestAccess},
                          {kUser, "Pond, Amy", kPassword, 3},
                          {"bob", "Adams, Bob", "b0b", 5}},
                         TKdfLimit::Min, storages()[std::size_t(storage)].storage);
        built[std::size_t(storage)] = true;
    }
    return file;
}

double peakKiB()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss);
}

// Logs `password` in as kUser again and again on the table of the storage
// state.range(0); `right` says whether it is his.
void runLogins(benchmark::State &state, const std::string &password, bool right)
{
    bench::Guarded(state, [&] {
        const int storage = int(state.range(0));
        state.SetLabel(storages()[std::size_t(storage)].name);
        TUsersTableFile file(tableFile(storage), std::string(kTablePassword));
        const TAuthenticator authenticator(file.Table());
        for (auto _ : state) {
            const TLoginAttempt attempt = authenticator.Attempt(kUser, password);
            benchmark::DoNotOptimize(attempt);
            if ((attempt.Outcome == TLoginOutcome::LoggedIn) != right) {
                state.SkipWithError(right ? "the right password was refused"
                                          : "a wrong password was taken");
                break;
            }
        }
        state.counters["peak_rss_KiB"] = peakKiB();
        state.SetItemsProcessed(state.iterations());
    });
}

void BM_Login(benchmark::State &state)
{
    runLogins(state, kPassword, true);
}
BENCHMARK(BM_Login)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

// A wrong password costs the same as a right one: the hash is computed
// either way.
void BM_LoginWrongPassword(benchmark::State &state)
{
    runLogins(state, "wrong horse", false);
}
BENCHMARK(BM_LoginWrongPassword)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Three users with hashes of interactive cost, which the failure cases log
// in against.
void createStaff(const std::string &file)
{
    CreateUsersTable(file, std::string(kTablePassword),
                     {{"master", "Master", "m4ster", kStrongestAccess},
                      {kUser, "Pond, Amy", kPassword, 3},
                      {"bob", "Adams, Bob", "b0b", 5}},
                     TKdfLimit::Min, {true, TKdfLimit::Interactive});
}

// The ways a login fails, on a table of interactive cost with lockout on:
// each must cost one Argon2id computation, so that the time of a refusal
// tells nothing of why.
enum FailureKind { kUnknownName, kWrongPassword, kLockedName };

void BM_LoginFails(benchmark::State &state)
{
    bench::Guarded(state, [&] {
        static const char *const labels[] = {"unknown_name", "wrong_password", "locked_name"};
        const auto kind = FailureKind(state.range(0));
        state.SetLabel(labels[kind]);
        static bench::ScratchDir dir;
        const std::string file = dir.path() + "/users-lockout.db";
        static bool built = false;
        if (!built) {
            createStaff(file);
            built = true;
        }
        TUsersTableFile opened(file, std::string(kTablePassword));
        TTable &table = opened.Table();
        table.SetSetting(kLockoutSetting, "2/10080");
        const TLockout lockout(table);
        const TAuthenticator authenticator(table);
        // bob stays locked at this machine; the others' counts are cleared
        // after each attempt, outside the time, so that they never lock.
        for (int i = 0; i < 2; ++i)
            lockout.Failed("bob");
        const std::string name = kind == kUnknownName ? "nobody" : kind == kLockedName ? "bob" : kUser;
        const std::string counted = kind == kUnknownName ? NameDigest(table, name) : name;
        const TLoginOutcome expected[] = {TLoginOutcome::InvalidUserName,
                                          TLoginOutcome::InvalidPassword,
                                          TLoginOutcome::LockedOut};
        for (auto _ : state) {
            const TLoginAttempt attempt = authenticator.Attempt(name, "wrong horse");
            benchmark::DoNotOptimize(attempt);
            if (attempt.Outcome != expected[kind]) {
                state.SkipWithError("the attempt did not fail as it should");
                break;
            }
            if (kind != kLockedName) {
                state.PauseTiming();
                lockout.Forget(counted);
                state.ResumeTiming();
            }
        }
        state.SetItemsProcessed(state.iterations());
    });
}
BENCHMARK(BM_LoginFails)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// After the storage moves to a higher cost (as `gatehold upgrade --kdf
// moderate` does), the hashes stay at the old one until their users log in:
// an unknown name must cost what a known name's wrong password costs
// meanwhile, not the new cost.
void BM_LoginFailsAfterCostRaise(benchmark::State &state)
{
    bench::Guarded(state, [&] {
        static const char *const labels[] = {"unknown_name", "wrong_password"};
        const auto kind = FailureKind(state.range(0));
        state.SetLabel(labels[kind]);
        static bench::ScratchDir dir;
        const std::string file = dir.path() + "/users-raised.db";
        static bool built = false;
        if (!built) {
            createStaff(file);
            TUsersTableFile raised(file, std::string(kTablePassword));
            TUsersTable(raised.Table()).SetStorage({true, TKdfLimit::Moderate});
            built = true;
        }
        TUsersTableFile opened(file, std::string(kTablePassword));
        const TAuthenticator authenticator(opened.Table());
        const std::string name = kind == kUnknownName ? "nobody" : kUser;
        for (auto _ : state) {
            const TLoginAttempt attempt = authenticator.Attempt(name, "wrong horse");
            benchmark::DoNotOptimize(attempt);
            if (attempt.Outcome == TLoginOutcome::LoggedIn) {
                state.SkipWithError("a wrong password was taken");
                break;
            }
        }
        state.SetItemsProcessed(state.iterations());
    });
}
BENCHMARK(BM_LoginFailsAfterCostRaise)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
