// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "Lockout.h"

#include "DBErrors.h"
#include "SideTables_p.h"
#include "Table.h"

#include <charconv>
#include <chrono>

namespace gatehold {

namespace {

// Takes only a whole decimal number that fills the text and lies within min to max: from_chars
// stops at the first non-digit, so "5x" leaves stop short of end, and a leading space or sign
// fails outright, as does a number too big for int.
std::optional<int> wholeNumber(std::string_view text, int min, int max)
{
    int value = 0;
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || value < min || value > max)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<TLockoutPolicy> TLockoutPolicy::Parse(const std::string &text)
{
    // Splits at the first slash only, so "5/30" gives 5 failures in 30 minutes, while "5/30/1"
    // fails because its minutes part reads "30/1", and "/30" fails on an empty count.
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos)
        return std::nullopt;
    const auto failures = wholeNumber(std::string_view(text).substr(0, slash), 1, 1000);
    const auto minutes = wholeNumber(std::string_view(text).substr(slash + 1), 1, 10080);
    if (!failures || !minutes)
        return std::nullopt;
    return TLockoutPolicy{*failures, *minutes};
}

std::string TLockoutPolicy::Text() const
{
    return std::to_string(Failures) + "/" + std::to_string(Minutes);
}

std::int64_t UtcNow()
{
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::optional<TLockoutPolicy> TLockout::Policy() const
{
    const auto setting = table_.Setting(kLockoutSetting);
    if (!setting)
        return std::nullopt;
    // Whoever wrote a rule that cannot be read did not turn the lockout
    // off: no program takes it as off.
    if (const auto policy = TLockoutPolicy::Parse(*setting))
        return policy;
    throw EDatabaseError("Table '" + table_.FileName() + "': the setting '" + kLockoutSetting
                         + "' holds '" + *setting
                         + "', which is no lockout rule (FAILURES/MINUTES, 1 to 1000 failures"
                           " within 1 to 10080 minutes; gatehold set --lockout mends it)");
}

void TLockout::SetPolicy(const std::optional<TLockoutPolicy> &policy) const
{
    // The side table and the setting change in one transaction, so logins never see lockout on
    // without its table of counts. Turning it off only clears the setting and leaves the counts
    // where they are.
    data::EngineOf(table_).Transaction([&] {
        if (policy)
            security::SideOf(table_, security::LockoutTable()).Make();
        table_.SetSetting(kLockoutSetting,
                          policy ? std::optional(policy->Text()) : std::nullopt);
    });
}

int TLockout::MinutesLeft(const std::string &userName, std::int64_t now,
                          const std::string &host) const
{
    return Look(userName, now, host).MinutesLeft;
}

TLockoutState TLockout::Look(const std::string &userName, std::int64_t now,
                             const std::string &host) const
{
    // With no policy, or with no row for this name at this host, the state stays zero and Counted
    // false, so a success has nothing to clear.
    const auto policy = Policy();
    if (!policy)
        return {};
    namespace LockoutColumn = security::LockoutColumn;
    const auto row = security::SideOf(table_, security::LockoutTable())
                         .Find(security::LockoutKey(host, userName));
    if (!row)
        return {};
    TLockoutState state;
    state.Counted = true;
    const std::int64_t count = security::IntegerOf((*row)[LockoutColumn::Count]);
    const std::int64_t since = security::IntegerOf((*row)[LockoutColumn::Since]);
    // Counted but below the limit: a success still clears the row, yet nothing is refused.
    if (count < policy->Failures)
        return state;
    // With rule 5/30, since 1000 and now 1100: left = 1000 + 1800 - 1100 = 1700 seconds, and (1700
    // + 59) / 60 gives 29 whole minutes, rounded up from 28.3.
    const std::int64_t left = since + std::int64_t(policy->Minutes) * 60 - now;
    // A clock set back must not lock a name for longer than the window.
    if (left > 0 && left <= std::int64_t(policy->Minutes) * 60)
        state.MinutesLeft = int((left + 59) / 60);
    return state;
}

void TLockout::Failed(const std::string &userName, std::int64_t now,
                      const std::string &host) const
{
    const auto policy = Policy();
    if (!policy)
        return;
    namespace LockoutColumn = security::LockoutColumn;
    const std::int64_t window = std::int64_t(policy->Minutes) * 60;
    const std::string key = security::LockoutKey(host, userName);
    engine::Table &engine = data::EngineOf(table_);
    engine::SideTable &failures = engine.Side(security::LockoutTable());
    // Read and written in one transaction, with the name held first, so two
    // programs failing at once both count, even the first failure of a name.
    engine.Transaction([&] {
        engine.Hold(security::LockoutTable().name, key);
        // A failure starts a new window at now with a count of 1 unless the stored window began no
        // later than now and less than the window ago.
        std::int64_t count = 1, since = now;
        if (const auto known = failures.Find(key)) {
            const std::int64_t knownSince = security::IntegerOf((*known)[LockoutColumn::Since]);
            // With rule 5/30, since 1000 and the stored count 2: a failure at 2000 counts 3 in the
            // same window, one at 2800 or later starts again at 1, and so does one at 900, from a
            // clock set back.
            if (now >= knownSince && now - knownSince < window) {
                count = security::IntegerOf((*known)[LockoutColumn::Count]) + 1;
                since = knownSince;
            }
        }
        failures.Put({key, userName, host, count, since});
        // Names typed once and never again would pile up.
        failures.RemoveBelow(LockoutColumn::Since, now - window);
    });
}

void TLockout::Succeeded(const std::string &userName, const std::string &host) const
{
    // Policy() throws on a setting it cannot read, so a success on such a table raises instead of
    // clearing the count.
    if (Policy())
        security::SideOf(table_, security::LockoutTable())
            .Remove(security::LockoutKey(host, userName));
}

void TLockout::Unlock(const std::string &userName) const
{
    // The removal and its trail entry commit or fail together, so a name is never freed without
    // the trail recording it.
    data::EngineOf(table_).Transaction([&] {
        Forget(userName);
        TAuditTrail(table_).Write(AuditEvent::Unlocked, userName);
    });
}

void TLockout::Forget(const std::string &userName) const
{
    // Whatever the setting says now: counts made while it was on must not
    // lock the name when it is turned on again.
    security::SideOf(table_, security::LockoutTable())
        .RemoveWhere(security::LockoutColumn::UserName, userName);
}

} // namespace gatehold
