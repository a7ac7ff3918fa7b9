// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// The tool killed (SIGKILL) at moments spread over a whole command: each
// command that changes a table leaves it wholly as it was or wholly as the
// command makes it, with the trail in step with the table.

#include "ToolFixture.h"

#include <AuditTrail.h>
#include <Lockout.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <chrono>
#include <functional>
#include <thread>

namespace gatehold::test {
namespace {

// What a table looks like after a killed command: as before it, as after
// it, or neither (a failure, with what was seen).
enum class Outcome { Before, After, Torn };

struct Seen {
    Outcome outcome;
    std::string what;
};

// How the command ran that a kill cut short.
QProcess *startTool(QProcess &p, const QStringList &args)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kNoPasswordWarning, "1");
    p.setProcessEnvironment(environment);
    p.start(QStringLiteral(GATEHOLD_TOOL), args);
    return p.waitForStarted(10000) ? &p : nullptr;
}

std::vector<TAuditRecord> trailOf(const TUsersTableFile &opened)
{
    return TAuditTrail(opened.Table()).Since(0);
}

bool hasEntry(const std::vector<TAuditRecord> &trail, const std::string &detail)
{
    for (const TAuditRecord &r : trail)
        if (r.Detail == detail)
            return true;
    return false;
}

class KillPoints : public GateholdToolUsers {
protected:
    // Runs `args` (whose table is `file`) on a fresh copy of `pristine`
    // once to its end, then again and again killed after delays spread over
    // that run, and asks `look` after each what the table is.
    void killAcross(const QString &pristine, const QString &file, const QStringList &args,
                    const std::function<Seen()> &look)
    {
        constexpr int kKills = 24;
        const auto fresh = [&] {
            QFile::remove(file);
            ASSERT_TRUE(QFile::copy(pristine, file));
        };
        fresh();
        QElapsedTimer clock;
        clock.start();
        const ToolRun whole = runTool(args);
        const qint64 wholeUs = std::max<qint64>(clock.nsecsElapsed() / 1000, 1000);
        ASSERT_EQ(whole.exitCode, 0) << text(whole.err);
        const Seen done = look();
        ASSERT_EQ(done.outcome, Outcome::After) << done.what;
        int before = 0, after = 0;
        for (int i = 0; i < kKills; ++i) {
            fresh();
            QProcess p;
            ASSERT_TRUE(startTool(p, args)) << "gatehold did not start";
            // A little past the whole run too: the last kill points fall
            // on a tool that is closing the table.
            std::this_thread::sleep_for(std::chrono::microseconds(wholeUs * i / (kKills - 4)));
            p.kill();
            ASSERT_TRUE(p.waitForFinished(60000));
            const Seen seen = look();
            EXPECT_NE(seen.outcome, Outcome::Torn) << "killed at point " << i << ": " << seen.what;
            (seen.outcome == Outcome::Before ? before : after) += 1;
        }
        std::cout << args.join(' ').toStdString() << ": " << before << " kills left the table"
                  << " as it was, " << after << " as the command makes it\n";
    }
};

TEST_F(KillPoints, UpgradeSwitchesRowsAndTrailTogether)
{
    // Enough rows in the cipher form that hashing them takes a part of the
    // run, between the tool's start and its write.
    std::vector<TUserEntry> people{{"master", "Master", "m", kStrongestAccess}};
    for (int i = 0; i < 40; ++i)
        people.push_back({"u" + std::to_string(i), "U", "p" + std::to_string(i), 1});
    const QString pristine = path("pristine.db");
    CreateUsersTable(TableFileLocation(pristine.toStdString()), std::string(kTablePassword),
                     people, TKdfLimit::Min, kLegacyCipher, {{kAuditSetting, "on"}});
    const QString file = path("users.db");
    const long long rows = long(people.size());
    killAcross(pristine, file,
               tp({"upgrade", file, "--kdf", "min", "--test-only-weak-kdf"}), [&]() -> Seen {
                   const TUsersTableFile opened(file.toStdString(), std::string(kTablePassword));
                   const TUsersTable users = opened.Users();
                   const bool hashed = users.Storage().Hashed;
                   const long long legacy = users.LegacyRowCount();
                   const auto trail = trailOf(opened);
                   const bool switchEntry = hasEntry(trail, "passwords hashed (min)");
                   const bool rowsEntry =
                       hasEntry(trail, std::to_string(rows) + " passwords moved to hashes");
                   const std::string what = std::string(hashed ? "hashed" : "cipher") + ", "
                                            + std::to_string(legacy) + " rows in the cipher form, "
                                            + std::to_string(trail.size()) + " trail entries";
                   if (!hashed && legacy == rows && !switchEntry && !rowsEntry
                       && !users.CipherFormsRefused())
                       return {Outcome::Before, what};
                   // Every row logs in with its own password, from the hash.
                   if (hashed && legacy == 0 && switchEntry && rowsEntry
                       && users.CipherFormsRefused() && users.FindUser("u7")
                       && users.PasswordMatches("p7") && !users.PasswordMatches("p8"))
                       return {Outcome::After, what};
                   return {Outcome::Torn, what};
               });
}

// `set` with its trail entry: the settings, and the entry that records them.
struct SetCase {
    QStringList words;
    std::optional<std::string> lockout; // after the command
    bool audit;
    std::string entry;
};

TEST_F(KillPoints, SetChangesSettingsAndTrailTogether)
{
    const SetCase cases[] = {
        {{"--lockout", "3/5"}, "3/5", true, "lockout 3/5, audit on"},
        {{"--audit", "off"}, std::nullopt, false, "lockout off, audit off"},
        {{"--lockout", "4/9", "--audit", "off"}, "4/9", false, "lockout 4/9, audit off"},
    };
    const QString pristine = createTable("pristine.db", {"--audit", "on"});
    const size_t entriesBefore = [&] {
        const TUsersTableFile opened(pristine.toStdString(), std::string(kTablePassword));
        return trailOf(opened).size();
    }();
    const QString file = path("users.db");
    for (const SetCase &c : cases) {
        SCOPED_TRACE(c.words.join(' ').toStdString());
        killAcross(pristine, file, tp(QStringList{"set", file} + c.words), [&]() -> Seen {
            const TUsersTableFile opened(file.toStdString(), std::string(kTablePassword));
            const auto lockout = opened.Table().Setting(kLockoutSetting);
            const bool audit = TAuditTrail(opened.Table()).On();
            const auto trail = trailOf(opened);
            const std::string what = "lockout " + lockout.value_or("off") + ", audit "
                                     + (audit ? "on" : "off") + ", "
                                     + std::to_string(trail.size()) + " trail entries";
            if (!lockout && audit && trail.size() == entriesBefore)
                return {Outcome::Before, what};
            if (lockout == c.lockout && audit == c.audit && trail.size() == entriesBefore + 1
                && trail.back().Detail == c.entry)
                return {Outcome::After, what};
            return {Outcome::Torn, what};
        });
    }
}

} // namespace
} // namespace gatehold::test
