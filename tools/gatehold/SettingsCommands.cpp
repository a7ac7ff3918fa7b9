// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// set and audit: a users table's lockout and audit trail, in a file or on a
// server.

#include "Commands.h"
#include "TableFiles.h"
#include "UsersTables.h"

#include <AuditTrail.h>
#include <Lockout.h>
#include <SecuredUsersTable.h>
#include <Table.h>
#include <UsersTableFile.h>

#include <cstdio>
#include <ctime>

namespace gatehold::tool {

namespace {

// "off" gives no value, which leaves the setting absent. Anything else must parse as a lockout
// policy, and its Text(), not the text as typed, is what gets stored.
std::optional<std::string> lockoutSetting(std::string_view text)
{
    if (text == "off")
        return std::nullopt;
    const auto policy = TLockoutPolicy::Parse(std::string(text));
    if (!policy)
        throw UsageError("--lockout '" + std::string(text)
                         + "' is not N/MINUTES (N failed logins, 1 to 1000, within MINUTES, 1 to"
                           " 10080) nor off");
    return policy->Text();
}

// Only the exact words on and off are taken; off, like an absent option, is nullopt.
std::optional<std::string> auditSetting(std::string_view text)
{
    if (text == "on")
        return std::string("on");
    if (text == "off")
        return std::nullopt;
    throw UsageError("--audit '" + std::string(text) + "' is neither on nor off");
}

// "2026-12-13T08:55:00Z", the time of an entry.
std::string utcText(std::int64_t time)
{
    // gmtime_r reads the entry's seconds as UTC. The 32-byte buffer holds the 20 characters of a
    // stamp with a four-digit year.
    const std::time_t t = std::time_t(time);
    std::tm parts{};
    gmtime_r(&t, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

// YYYY-MM-DD, or YYYY-MM-DDTHH:MM[:SS], in UTC, with or without a final Z.
std::int64_t sinceTime(std::string_view given)
{
    std::string text(given);
    if (!text.empty() && text.back() == 'Z')
        text.pop_back();
    std::tm parts{};
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, used = 0;
    // %n records how far the scan got, and the date must take exactly 10 characters, so "2026-3-1"
    // is refused. After T, rest must reach the end: "T08:05" gives 6 and "T08:05:07" gives 9, each
    // the whole suffix.
    const int n = std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &year, &month, &day, &used);
    bool ok = n == 3 && std::size_t(used) == 10;
    if (ok && text.size() > 10) {
        int rest = 0;
        const int m = std::sscanf(text.c_str() + 10, "T%2d:%2d%n:%2d%n", &hour, &minute, &rest,
                                  &second, &rest);
        ok = m >= 2 && std::size_t(rest) == text.size() - 10;
    }
    // Only field ranges are checked here; whether the day exists in its month is left to the round
    // trip below. Time parts left out stay 0, so a bare date means its midnight.
    ok = ok && month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour <= 23 && minute <= 59
         && second <= 60;
    if (!ok)
        throw UsageError("--since '" + std::string(given)
                         + "' is not a UTC time as YYYY-MM-DD or YYYY-MM-DDTHH:MM[:SS][Z]");
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    const std::time_t time = timegm(&parts);
    // timegm carries a day past the month's end into the next (2026-02-30
    // would be March 2nd): a date that does not exist is refused instead.
    std::tm back{};
    gmtime_r(&time, &back);
    // For "2026-02-30" the message reads "2026-02 has no day 30".
    if (back.tm_mday != day || back.tm_mon != month - 1 || back.tm_year != year - 1900)
        throw UsageError("--since '" + std::string(given) + "' is no date: "
                         + std::to_string(year) + "-" + (month < 10 ? "0" : "")
                         + std::to_string(month) + " has no day " + std::to_string(day));
    return std::int64_t(time);
}

std::string describe(const std::optional<std::string> &lockout, bool audit)
{
    return "lockout " + lockout.value_or("off") + ", audit " + (audit ? "on" : "off");
}

} // namespace

// A key is added only for a lockout policy or for audit on. So "off" and an absent option both
// leave the new table without that setting, while a bad value throws UsageError.
std::map<std::string, std::string> NewTableSettings(const CommandLine &line)
{
    std::map<std::string, std::string> settings;
    if (const auto lockout = line.Option("--lockout"))
        if (const auto value = lockoutSetting(*lockout))
            settings[kLockoutSetting] = *value;
    if (const auto audit = line.Option("--audit"))
        if (const auto value = auditSetting(*audit))
            settings[kAuditSetting] = *value;
    return settings;
}

int RunSet(Args args)
{
    const CommandLine line = ParseCommandLine(
        args, {kTableOption, "--table-password", "--table-password-env", "--lockout", "--audit",
               "--password-policy"});
    ExpectOperands(line, 1, Usage("set"));
    const auto lockoutGiven = line.Option("--lockout");
    const auto auditGiven = line.Option("--audit");
    const std::optional<TPasswordPolicy> policy = PasswordPolicyOption(line);
    if (!lockoutGiven && !auditGiven && !policy)
        throw UsageError("nothing to set: give --lockout, --audit, --password-policy or more");

    // Both values are parsed before the table is opened, so a bad --lockout or --audit fails
    // without signing in.
    const std::optional<std::string> lockout =
        lockoutGiven ? lockoutSetting(*lockoutGiven) : std::nullopt;
    const std::optional<std::string> audit = auditGiven ? auditSetting(*auditGiven) : std::nullopt;
    NamedTable table = TableNamed(line.operands[0], line.Option(kTableOption), kTableOption);
    if (!table.onServer)
        CheckPermissions(table.name, FileUse::Change);
    return OnTables({&table}, [&] {
        SignIn(table);
        ExpectSound(table);
        const TUsersTableFile file(table.location, TablePasswordFor(table, line));
        TTable &t = file.Table();
        // A server-secured table keeps its policy in its server's settings,
        // which a level-0 person writes through the server; its trail
        // records the change itself.
        if (!t.HasFeature(TTableFeature::Settings) && policy && !lockoutGiven && !auditGiven
            && t.HasFeature(TTableFeature::PersonalLogins)) {
            TUsersTable(t).SetPasswordPolicy(*policy);
            WriteLine(table.name + ": password-policy " + TUsersTable(t).PasswordPolicy().Text());
            return 0;
        }
        // A table without Settings reaches this point when it lacks personal logins, or when
        // anything besides a password policy was asked for; the whole command is then refused.
        if (!t.HasFeature(TTableFeature::Settings))
            throw std::runtime_error("'" + table.name
                                     + "' is server-secured: its rules are its server's roles,"
                                       " which no setting changes (its server keeps its trail"
                                       " itself, and refuses a login as it sees fit)");
        const TAuditTrail trail(t);
        const auto currentLockout = t.Setting(kLockoutSetting);
        const std::optional<std::string> newLockout = lockoutGiven ? lockout : currentLockout;
        // A damaged setting is what this command mends: one that is being
        // set anew is read as off; one that is kept stays an error.
        if (!lockoutGiven)
            TLockout(t).Policy();
        // Reading the trail's switch may fail on a damaged setting. That is tolerated only when
        // --audit sets it anew, and the trail then counts as off before the change.
        bool wasOn = false;
        try {
            wasOn = trail.On();
        } catch (const EDatabaseError &) {
            if (!auditGiven)
                throw;
        }
        // Left out, --audit keeps the trail as it was.
        const bool newAudit = auditGiven ? audit.has_value() : wasOn;
        std::string what = describe(newLockout, newAudit);
        if (policy)
            what += ", password-policy " + policy->Text();
        // The settings and their entry land together or not at all.
        t.Transaction([&] {
            // Turning the trail off is the last thing it records.
            if (wasOn && !newAudit)
                trail.Write(AuditEvent::SettingsChanged, "", what);
            if (lockoutGiven)
                TLockout(t).SetPolicy(lockout ? TLockoutPolicy::Parse(*lockout) : std::nullopt);
            if (auditGiven)
                trail.SetOn(audit.has_value());
            if (policy)
                TUsersTable(t).SetPasswordPolicy(*policy);
            // This is read after SetOn, so a trail just turned on records the change that turned
            // it on. Each change leaves exactly one entry whenever the trail is on before or after
            // it, and none when it is off both times.
            if (trail.On())
                trail.Write(AuditEvent::SettingsChanged, "", what);
        });
        WriteLine(table.name + ": " + what);
        return 0;
    });
}

// Prints the trail's entries from --since on, or all of them from time 0 when it is absent. Each
// entry is one line of UTC time, OS user, host, event, user name and detail, separated by tabs,
// each field through Printable.
int RunAudit(Args args)
{
    const CommandLine line = ParseCommandLine(
        args, {kTableOption, "--table-password", "--table-password-env", "--since"});
    ExpectOperands(line, 1, Usage("audit"));
    const auto since = line.Option("--since");
    const std::int64_t from = since ? sinceTime(*since) : 0;
    NamedTable table = TableNamed(line.operands[0], line.Option(kTableOption), kTableOption);
    if (!table.onServer)
        CheckPermissions(table.name, FileUse::Read);
    return OnTables({&table}, [&] {
        SignIn(table);
        ExpectSound(table);
        const TUsersTableFile file(table.location, TablePasswordFor(table, line));
        for (const TAuditRecord &r : TAuditTrail(file.Table()).Since(from))
            WriteLine(utcText(r.Time) + '\t' + Printable(r.OsUser) + '\t' + Printable(r.Host)
                      + '\t' + Printable(r.Event) + '\t' + Printable(r.UserName) + '\t'
                      + Printable(r.Detail));
        return 0;
    });
}

} // namespace gatehold::tool
