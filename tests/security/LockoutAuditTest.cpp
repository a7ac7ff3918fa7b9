// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// Lockout counts and the audit trail: kept with the table, apart from its
// rows, on either engine, and seen by every table object on it.

#include "DataFixture.h"

#include <PsqlSession.h>

#include <AuditTrail.h>
#include <Authenticator.h>
#include <UsersAudit.h>
#include <DBErrors.h>
#include <Lockout.h>
#include <PasswordCipher.h>
#include <UsersTable.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace gatehold::testing {
namespace {

class LockoutAuditTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        makeUsers("users.db", SampleUsers());
    }

    // A table object of its own, as another program or a restart has.
    static int minutesLeft(std::unique_ptr<TTable> table, const std::string &name,
                           std::int64_t now)
    {
        return TLockout(*table).MinutesLeft(name, now);
    }
};

constexpr std::int64_t kT = 1'800'000'000; // some moment, in seconds

TEST(LockoutPolicy, ReadsOnlyWholeNumbersInRange)
{
    const struct {
        const char *text;
        std::optional<std::pair<int, int>> policy;
    } cases[] = {
        {"5/15", std::pair{5, 15}},  {"1/1", std::pair{1, 1}},
        {"1000/10080", std::pair{1000, 10080}},
        {"0/15", std::nullopt},      {"5/0", std::nullopt},   {"1001/5", std::nullopt},
        {"5/10081", std::nullopt},   {"5", std::nullopt},     {"/5", std::nullopt},
        {"5/", std::nullopt},        {"-1/5", std::nullopt},  {" 5/15", std::nullopt},
        {"5/15/1", std::nullopt},    {"off", std::nullopt},   {"5/1x", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto policy = TLockoutPolicy::Parse(c.text);
        ASSERT_EQ(policy.has_value(), c.policy.has_value());
        if (policy) {
            EXPECT_EQ(std::pair(policy->Failures, policy->Minutes), *c.policy);
            EXPECT_EQ(policy->Text(), c.text);
        }
    }
}

TEST_P(LockoutAuditTest, ANameIsRefusedForTheRestOfTheWindowByEveryTableObject)
{
    openUsers()->SetSetting(kLockoutSetting, "3/10");
    // A name that exists, and one that does not: counted alike.
    for (const std::string name : {"amy", "nobody"}) {
        SCOPED_TRACE(name);
        for (int i = 0; i < 2; ++i)
            TLockout(*openUsers()).Failed(name, kT + i);
        EXPECT_EQ(minutesLeft(openUsers(), name, kT + 2), 0);
        TLockout(*openUsers()).Failed(name, kT + 2);
        EXPECT_EQ(minutesLeft(openUsers(), name, kT + 2), 10);
        EXPECT_EQ(minutesLeft(openUsers(), name, kT + 599), 1);
        EXPECT_EQ(minutesLeft(openUsers(), name, kT + 600), 0);
    }
    // Names are told apart byte by byte.
    EXPECT_EQ(minutesLeft(openUsers(), "Amy", kT + 2), 0);
    EXPECT_EQ(minutesLeft(openUsers(), "amy ", kT + 2), 0);
}

// Programs counting failures at the same moment all count, the first
// failure of a name too, whose entry is not there yet to be held, and the
// first failure ever, whose side table is still being made.
TEST_P(LockoutAuditTest, FailuresCountedAtOnceAllCount)
{
    openUsers()->SetSetting(kLockoutSetting, "2/10");
    auto first = openUsers();
    const std::vector<std::string> names = {"ghost", "phantom"};
    std::vector<std::unique_ptr<TTable>> others;
    for (std::size_t i = 0; i < names.size(); ++i)
        others.push_back(openUsers());
    std::vector<std::string> errors(names.size());
    std::vector<std::jthread> counting;
    // The first program's count stays uncommitted, inside a write of its
    // own, while the others count.
    first->SetWriteObserver([&](const TRowWrite &) {
        TLockout(*first).Failed("ghost", kT);
        for (std::size_t i = 0; i < names.size(); ++i)
            counting.emplace_back([&, i] {
                try {
                    TLockout(*others[i]).Failed(names[i], kT + 1);
                } catch (const std::exception &e) {
                    errors[i] = e.what();
                }
            });
        // Time for them to reach their counts, which must wait for this one.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    });
    ASSERT_TRUE(TUsersTable(*first).FindUser("amy"));
    TUsersTable(*first).ChangeAccess(4);
    first->SetWriteObserver({});
    counting.clear(); // joins them
    EXPECT_EQ(errors, std::vector<std::string>(names.size()));
    EXPECT_EQ(minutesLeft(openUsers(), "ghost", kT + 1), 10);
    TLockout(*openUsers()).Failed("phantom", kT + 2);
    EXPECT_EQ(minutesLeft(openUsers(), "phantom", kT + 2), 10);
}

// No session can turn a failed login into an error that counts nothing: a
// role that may only connect can take any advisory lock, the count's
// included, and it stops nothing; a writer of the table who holds what the
// count waits for delays a failure by the lock timeout, and it is still
// refused as the failure it is.
// Sessions that hold locks are a server's.
using ServerLockoutTest = LockoutAuditTest;

TEST_P(ServerLockoutTest, NoSessionTurnsAFailedLoginIntoAnError)
{
    openUsers()->SetSetting(kLockoutSetting, "2/10");
    PsqlSession admin(location_);
    const std::string table = admin.Run("SELECT table_name FROM gatehold_meta LIMIT 1");
    const std::string database = admin.Run("SELECT current_database()");
    const std::string stranger = "stranger_" + database;
    ASSERT_EQ(admin.Run("CREATE ROLE " + stranger + " LOGIN PASSWORD 'Stranger-pw1'"), "");
    PsqlSession outsider(location_.substr(0, location_.find("&user=")) + "&user=" + stranger
                         + "&password=Stranger-pw1");
    // The lock that counting a failure of amy's here once took.
    const std::string key = QByteArray::fromStdString(AuditHost() + '\0' + "amy").toHex().toStdString();
    EXPECT_EQ(outsider.Run("SELECT pg_advisory_lock(pg_catalog.hashtextextended('gatehold_lockout/"
                           + table + "/" + key + "', 0))"),
              "");
    EXPECT_NE(outsider.Run("BEGIN; SELECT * FROM gatehold_holds FOR UPDATE").find("permission denied"),
              std::string::npos);
    outsider.Run("ROLLBACK");
    auto users = openUsers();
    const TAuthenticator authenticator(*users);
    EXPECT_EQ(authenticator.Attempt("amy", "wrong-1").Outcome, TLoginOutcome::InvalidPassword);
    EXPECT_EQ(authenticator.Attempt("amy", "wrong-2").Outcome, TLoginOutcome::InvalidPassword);
    EXPECT_EQ(authenticator.Attempt("amy", "wrong-3").Outcome, TLoginOutcome::LockedOut);

    // The table's writer holds every count's row: a failure waits out the
    // lock timeout and is refused all the same, uncounted.
    EXPECT_EQ(admin.Run("BEGIN; LOCK TABLE gatehold_holds IN EXCLUSIVE MODE"), "");
    EXPECT_EQ(authenticator.Attempt("carl", "wrong-1").Outcome, TLoginOutcome::InvalidPassword);
    admin.Run("ROLLBACK");
    EXPECT_EQ(TLockout(*openUsers()).Look("carl").Counted, false);
    EXPECT_EQ(authenticator.Attempt("carl", "wrong-2").Outcome, TLoginOutcome::InvalidPassword);
    EXPECT_EQ(TLockout(*openUsers()).Look("carl").Counted, true);
}

// A table object opened before any failure was counted (so before the
// counts had a table) sees the counts that another program makes later.
TEST_P(LockoutAuditTest, CountsMadeAfterATableWasOpenedAreSeenByIt)
{
    openUsers()->SetSetting(kLockoutSetting, "2/10");
    auto early = openUsers();
    EXPECT_EQ(TLockout(*early).MinutesLeft("amy", kT), 0);
    for (int i = 0; i < 2; ++i)
        TLockout(*openUsers()).Failed("amy", kT);
    EXPECT_EQ(TLockout(*early).MinutesLeft("amy", kT), 10);
}

// Failures lock a name at the machine where they were made: a stranger
// trying the administrator's name at his own machine locks only that one.
// A success frees it at its own machine; an administrator frees it at all.
TEST_P(LockoutAuditTest, ANameIsLockedOnlyAtTheMachineOfItsFailures)
{
    openUsers()->SetSetting(kLockoutSetting, "2/10");
    openUsers()->SetSetting(kAuditSetting, "on");
    // A known name, and the digest that stands for an unknown one.
    for (const std::string name : {"master", "?0123456789abcdef"}) {
        SCOPED_TRACE(name);
        for (int i = 0; i < 2; ++i)
            TLockout(*openUsers()).Failed(name, kT + i, "stranger");
        TLockout(*openUsers()).Failed(name, kT + 1, "desk");
        const struct {
            const char *host;
            int minutes;
        } machines[] = {{"stranger", 10}, {"desk", 0}, {"strange", 0}, {"", 0}};
        for (const auto &m : machines)
            EXPECT_EQ(TLockout(*openUsers()).MinutesLeft(name, kT + 1, m.host), m.minutes)
                << m.host;
        // The default machine is this one, which has not failed.
        if (AuditHost() != "stranger") {
            EXPECT_EQ(minutesLeft(openUsers(), name, kT + 1), 0);
        }
        // The second failure at the desk locks it there too; a success at
        // the desk frees the desk only.
        TLockout(*openUsers()).Failed(name, kT + 2, "desk");
        EXPECT_EQ(TLockout(*openUsers()).MinutesLeft(name, kT + 2, "desk"), 10);
        TLockout(*openUsers()).Succeeded(name, "desk");
        EXPECT_EQ(TLockout(*openUsers()).MinutesLeft(name, kT + 2, "desk"), 0);
        EXPECT_EQ(TLockout(*openUsers()).MinutesLeft(name, kT + 2, "stranger"), 10);
    }
    // Unlocking frees every machine of that name, and no other name.
    TLockout(*openUsers()).Failed("master", kT + 3, "desk");
    TLockout(*openUsers()).Failed("master", kT + 3, "desk");
    TLockout(*openUsers()).Unlock("master");
    for (const char *host : {"stranger", "desk"}) {
        EXPECT_EQ(TLockout(*openUsers()).MinutesLeft("master", kT + 3, host), 0) << host;
        EXPECT_EQ(TLockout(*openUsers()).MinutesLeft("?0123456789abcdef", kT + 3, host),
                  std::string(host) == "stranger" ? 10 : 0)
            << host;
    }
    const TAuditRecord last = TAuditTrail(*openUsers()).Since(0).back();
    EXPECT_EQ(last.Event, AuditEvent::Unlocked);
    EXPECT_EQ(last.UserName, "master");
}

// A password that an administrator sets frees the name at every machine;
// the person's own change, or a change of anything else, does not.
TEST_P(LockoutAuditTest, AnAdministratorsPasswordSetFreesTheName)
{
    openUsers()->SetSetting(kLockoutSetting, "1/10");
    const struct {
        const char *event;
        bool password; // or the access level
        bool freed;
    } cases[] = {
        {AuditEvent::PasswordSet, true, true},
        {AuditEvent::OwnPasswordChanged, true, false},
        {AuditEvent::PasswordSet, false, false},
    };
    const std::int64_t now = UtcNow();
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.event) + (c.password ? " password" : " access"));
        for (const char *host : {"stranger", "desk"})
            TLockout(*openUsers()).Failed("amy", now, host);
        TLockout(*openUsers()).Failed("zed", now, "desk");
        {
            auto table = openUsers();
            const TUsersAudit audit(*table, c.event);
            ASSERT_TRUE(TUsersTable(*table).FindUser("amy"));
            if (c.password)
                TUsersTable(*table).ChangePassword(std::string("new-") + c.event);
            else
                TUsersTable(*table).ChangeAccess(4);
        }
        for (const char *host : {"stranger", "desk"})
            EXPECT_EQ(TLockout(*openUsers()).MinutesLeft("amy", now, host), c.freed ? 0 : 10)
                << host;
        EXPECT_EQ(TLockout(*openUsers()).MinutesLeft("zed", now, "desk"), 10);
        TLockout(*openUsers()).Unlock("amy");
    }
}

TEST_P(LockoutAuditTest, ASuccessOrAPassedWindowStartsTheCountAgain)
{
    openUsers()->SetSetting(kLockoutSetting, "2/1");
    auto table = openUsers();
    const TLockout lockout(*table);
    lockout.Failed("amy", kT);
    lockout.Succeeded("amy");
    lockout.Failed("amy", kT + 1);
    EXPECT_EQ(lockout.MinutesLeft("amy", kT + 1), 0);
    // The first failure is past the window: this one opens a new one.
    lockout.Failed("amy", kT + 61);
    EXPECT_EQ(lockout.MinutesLeft("amy", kT + 61), 0);
    lockout.Failed("amy", kT + 62);
    EXPECT_EQ(lockout.MinutesLeft("amy", kT + 62), 1);
    // A clock set far back does not lock a name for longer than the window.
    EXPECT_EQ(lockout.MinutesLeft("amy", kT - 3600), 0);
}

TEST_P(LockoutAuditTest, WithoutTheSettingNothingIsCountedOrWritten)
{
    {
        auto table = openUsers();
        const TLockout lockout(*table);
        for (int i = 0; i < 5; ++i)
            lockout.Failed("amy", kT);
        EXPECT_EQ(lockout.MinutesLeft("amy", kT), 0);
        TAuditTrail(*table).Write(AuditEvent::Login, "amy");
    }
    // Nothing was made beside the rows: a table made without the settings
    // is as it was (each side table can still be made, so it was not there).
    for (const char *side : {"gatehold_failures", "gatehold_lockout", "gatehold_audit"}) {
        execElsewhere("users.db", std::string("CREATE TABLE ") + side + " (x integer)");
        execElsewhere("users.db", std::string("DROP TABLE ") + side);
    }
    // Turned on afterwards, the failures before do not count, and the trail
    // holds nothing written while it was off.
    openUsers()->SetSetting(kLockoutSetting, "1/10");
    EXPECT_EQ(minutesLeft(openUsers(), "amy", kT), 0);
    EXPECT_TRUE(TAuditTrail(*openUsers()).Since(0).empty());
    // A setting this program cannot read is not taken as off: counting and
    // asking both fail, naming it, and nothing is written.
    openUsers()->SetSetting(kLockoutSetting, "1/10/extra");
    EXPECT_THROW(TLockout(*openUsers()).Failed("amy", kT), EDatabaseError);
    EXPECT_THROW(minutesLeft(openUsers(), "amy", kT), EDatabaseError);
    EXPECT_EQ(openUsers()->RecordCount(), int(SampleUsers().size()));
}

// Two users tables in one place (a directory, or one server, where the side
// tables are shared): each sees only its own counts and entries, and the
// trail's bound counts only its own.
TEST_P(LockoutAuditTest, TablesInOnePlaceKeepTheirCountsAndTrailsApart)
{
    makeUsers("staff.db", SampleUsers());
    for (const char *file : {"users.db", "staff.db"}) {
        openUsers(file)->SetSetting(kLockoutSetting, "1/10");
        openUsers(file)->SetSetting(kAuditSetting, "on");
    }
    TLockout(*openUsers("users.db")).Failed("amy", kT);
    EXPECT_EQ(minutesLeft(openUsers("users.db"), "amy", kT), 10);
    EXPECT_EQ(minutesLeft(openUsers("staff.db"), "amy", kT), 0);
    {
        auto staff = openUsers("staff.db");
        const TAuditTrail trail(*staff, 2);
        for (const std::string name : {"one", "two", "three"})
            trail.Write(AuditEvent::Login, name);
    }
    TAuditTrail(*openUsers("users.db"), 2).Write(AuditEvent::Login, "amy");
    std::vector<std::string> names;
    for (const TAuditRecord &r : TAuditTrail(*openUsers("staff.db")).Since(0))
        names.push_back(r.UserName);
    EXPECT_EQ(names, (std::vector<std::string>{"two", "three"}));
    const auto users = TAuditTrail(*openUsers("users.db")).Since(0);
    ASSERT_FALSE(users.empty());
    EXPECT_EQ(users.back().UserName, "amy");
    for (const TAuditRecord &r : users)
        EXPECT_TRUE(r.UserName == "amy" || r.Event == AuditEvent::SettingsChanged) << r.UserName;
}

// Programs writing to one trail in turn, beside another table's trail in
// the same place (whose entries take ids from the same numbers on a
// server): however the entries fall, the trail never holds more than its
// bound and its trim step (a tenth of it) beyond, and keeps the newest.
TEST_P(LockoutAuditTest, TheTrailStaysWithinItsBoundWithProgramsWritingInTurn)
{
    makeUsers("staff.db", SampleUsers());
    openUsers()->SetSetting(kAuditSetting, "on");
    openUsers("staff.db")->SetSetting(kAuditSetting, "on");
    constexpr int kKeep = 30, kStep = 3;
    auto one = openUsers(), two = openUsers(), staff = openUsers("staff.db");
    const TAuditTrail first(*one, kKeep), second(*two, kKeep), other(*staff, kKeep);
    // Runs of each, of lengths that put a trim's multiple anywhere between
    // a program's own entries.
    const int runs[] = {1, 2, 1, 4, 3, 1, 5, 2, 7, 1, 1, 3};
    std::size_t most = 0;
    int written = 0;
    std::string newest; // of the table's own programs
    for (int round = 0; round < 12; ++round)
        for (std::size_t r = 0; r < std::size(runs); ++r) {
            const TAuditTrail &by = r % 3 == 0 ? first : r % 3 == 1 ? second : other;
            for (int i = 0; i < runs[(r + std::size_t(round)) % std::size(runs)]; ++i) {
                const std::string name = "n" + std::to_string(written++);
                by.Write(AuditEvent::Login, name);
                if (&by != &other) {
                    newest = name;
                    most = std::max(most, first.Since(0).size());
                }
            }
        }
    EXPECT_LE(most, std::size_t(kKeep + kStep));
    EXPECT_GE(first.Since(0).size(), std::size_t(kKeep));
    EXPECT_EQ(second.Since(0).back().UserName, newest);
}

TEST_P(LockoutAuditTest, TheTrailListsEntriesInOrderSinceATimeAndKeepsTheNewest)
{
    openUsers()->SetSetting(kAuditSetting, "on");
    auto table = openUsers();
    const TAuditTrail trail(*table, 3);
    const std::string oddName("a\0\xff\tb", 5);
    for (const std::string name : {"one", "two", "three", "four"})
        trail.Write(AuditEvent::LoginFailed, name, "invalid user name");
    trail.Write(AuditEvent::Login, oddName);
    const std::vector<TAuditRecord> kept = TAuditTrail(*openUsers()).Since(0);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0].UserName, "three");
    EXPECT_EQ(kept[1].UserName, "four");
    EXPECT_EQ(kept[2].UserName, oddName);
    EXPECT_EQ(kept[2].Event, AuditEvent::Login);
    EXPECT_EQ(kept[1].Detail, "invalid user name");
    EXPECT_EQ(kept[2].OsUser, AuditOsUser());
    EXPECT_EQ(kept[2].Host, AuditHost());
    EXPECT_FALSE(kept[2].OsUser.empty());
    EXPECT_LE(kept[2].Time, UtcNow());
    EXPECT_GT(kept[2].Time, UtcNow() - 3600);
    // Since counts whole seconds: the entries of the last one, which the
    // writes above may or may not all fall in.
    EXPECT_EQ(TAuditTrail(*openUsers()).Since(kept[0].Time).size(), 3u);
    const auto lastSecond = std::count_if(kept.begin(), kept.end(), [&](const TAuditRecord &r) {
        return r.Time >= kept[2].Time;
    });
    EXPECT_EQ(TAuditTrail(*openUsers()).Since(kept[2].Time).size(), std::size_t(lastSecond));
    EXPECT_TRUE(TAuditTrail(*openUsers()).Since(kept[2].Time + 1).empty());
    // The users' rows are not touched.
    EXPECT_EQ(names(*openUsers()), SampleOrders()[0].expected);
}

// The trail keeps its newest entries and at most a tenth more between
// trims, also when another table in the same place (on a server, numbering
// its entries from the same sequence) writes between them.
TEST_P(LockoutAuditTest, TheTrailStaysWithinItsBoundAsEntriesCome)
{
    constexpr std::int64_t kKept = 200;
    makeUsers("staff.db", SampleUsers());
    auto users = openUsers("users.db");
    auto staff = openUsers("staff.db");
    for (TTable *table : {users.get(), staff.get()})
        TAuditTrail(*table).SetOn(true);
    std::vector<std::string> written;
    for (int i = 0; i < kKept + 45; ++i) {
        written.push_back("u" + std::to_string(i));
        TAuditTrail(*users, kKept).Write(AuditEvent::Login, written.back());
        // Now one, now two entries of the other table between them.
        for (int j = 0; j <= i % 2; ++j)
            TAuditTrail(*staff, kKept).Write(AuditEvent::Login, "s");
        if (written.size() < std::size_t(kKept) || i % 3 != 0)
            continue;
        SCOPED_TRACE(written.size());
        std::vector<std::string> kept;
        for (const TAuditRecord &r : TAuditTrail(*openUsers("users.db")).Since(0))
            kept.push_back(r.UserName);
        ASSERT_GE(kept.size(), std::size_t(kKept));
        ASSERT_LE(kept.size(), std::size_t(kKept + kKept / 10));
        // The newest, in order, none lost.
        EXPECT_TRUE(std::equal(kept.rbegin(), kept.rend(), written.rbegin()));
        const auto others = TAuditTrail(*openUsers("staff.db")).Since(0).size();
        EXPECT_GE(others, std::size_t(kKept));
        EXPECT_LE(others, std::size_t(kKept + kKept / 10));
    }
}

TEST_P(LockoutAuditTest, ChangesToUsersAreRecordedWithoutAnyFormOfAPassword)
{
    openUsers()->SetSetting(kAuditSetting, "on");
    const std::string secret = "Sekr1t-pass", later = "N3w-pass";
    {
        auto table = openUsers();
        const TUsersAudit audit(*table);
        const TUsersTable users(*table);
        users.AddUser({"yves", "Yves Y", secret, 7});
        ASSERT_TRUE(users.FindUser("yves"));
        users.ChangeAccess(3);
        users.ChangePassword(later);
        table->Edit();
        table->FieldByName(UsersField::RealName).SetAsString("Yves Z.");
        table->Post();
        table->Edit();
        table->FieldByName(UsersField::UserName).SetAsString("yvo");
        table->Post();
        table->Edit(); // a post that changes nothing records nothing
        table->FieldByName(UsersField::Access).SetAsInteger(3);
        table->Post();
        table->Delete();
    }
    // Without the observer, writes are not recorded.
    TUsersTable(*openUsers()).AddUser({"quiet", "", "q", 10});

    const std::vector<TAuditRecord> entries = TAuditTrail(*openUsers()).Since(0);
    std::vector<std::pair<std::string, std::string>> seen;
    for (const TAuditRecord &e : entries)
        seen.emplace_back(e.Event, e.UserName);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {AuditEvent::UserCreated, "yves"},  {AuditEvent::AccessChanged, "yves"},
        {AuditEvent::PasswordSet, "yves"},  {AuditEvent::NamesChanged, "yves"},
        {AuditEvent::NamesChanged, "yvo"}, {AuditEvent::UserDeleted, "yvo"},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(entries[1].Detail, "from 7 to 3");
    for (const TAuditRecord &e : entries)
        for (const std::string &password : {secret, later})
            for (const std::string &form : {password, EncryptPassword(password)})
                for (const std::string &text : {e.OsUser, e.Host, e.Event, e.UserName, e.Detail})
                    EXPECT_EQ(text.find(form), std::string::npos) << e.Event;
}

TEST_P(LockoutAuditTest, AWriteWhoseEntryFailsIsUndone)
{
    openUsers()->SetSetting(kAuditSetting, "on");
    auto table = openUsers();
    table->SetWriteObserver([](const TRowWrite &) { throw EDatabaseError("no record, no write"); });
    EXPECT_THROW(TUsersTable(*table).AddUser({"yves", "", "z", 10}), EDatabaseError);
    table->Cancel();
    ASSERT_TRUE(TUsersTable(*table).FindUser("amy"));
    EXPECT_THROW(table->Delete(), EDatabaseError);
    table->SetWriteObserver({});
    EXPECT_FALSE(TUsersTable(*openUsers()).FindUser("yves"));
    EXPECT_TRUE(TUsersTable(*openUsers()).FindUser("amy"));
}

INSTANTIATE_TEST_SUITE_P(Engines, LockoutAuditTest,
                         ::testing::Values(Engine::File, Engine::Server), EngineName);
INSTANTIATE_TEST_SUITE_P(Engines, ServerLockoutTest, ::testing::Values(Engine::Server), EngineName);

} // namespace
} // namespace gatehold::testing
