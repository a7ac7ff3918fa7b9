// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// set and audit, and create's --lockout and --audit: real tool processes on
// a table file and on a server table.

#include "ToolFixture.h"

#include <DataFixture.h>
#include <SharedPgServer.h>

#include <AuditTrail.h>
#include <Authenticator.h>
#include <DBErrors.h>
#include <Lockout.h>
#include <PasswordCipher.h>
#include <TableFile.h>
#include <UsersTableFile.h>

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <tuple>

#include <unistd.h>

namespace gatehold {
namespace {

using namespace test;
using testing::Engine;
using testing::SharedPgServer;

class GateholdToolSettings : public GateholdToolUsers, public ::testing::WithParamInterface<Engine> {
protected:
    void SetUp() override
    {
        GateholdToolUsers::SetUp();
        if (GetParam() == Engine::Server)
            uri = QString::fromStdString(SharedPgServer().CreateDatabase());
    }

    QStringList table() const
    {
        if (GetParam() == Engine::Server)
            return {uri, "--table", "staff"};
        return {path("staff.db")};
    }
    std::string shown() const
    {
        return GetParam() == Engine::Server ? (uri + "#staff").toStdString()
                                            : path("staff.db").toStdString();
    }
    TTableLocation location() const
    {
        return GetParam() == Engine::Server
                   ? TTableLocation{uri.toStdString(), "staff"}
                   : TableFileLocation(path("staff.db").toStdString());
    }
    // What create needs to make a table on a server of the shared-login kind.
    QStringList sharedLogin() const
    {
        return GetParam() == Engine::Server ? QStringList{"--shared-login"} : QStringList{};
    }
    std::optional<std::string> setting(const char *key) const
    {
        return TUsersTableFile(location(), std::string(kTablePassword)).Table().Setting(key);
    }
    ToolRun tool(const QStringList &command, const QStringList &rest = {}) const
    {
        return runTool(command + table() + rest);
    }
    void create(const QStringList &extra = {})
    {
        const ToolRun run =
            tool({"create"}, QStringList{"--kdf", "min", "--test-only-weak-kdf", "--master-password", "m-secret",
                                         "--table-password", kTablePassword}
                                 + sharedLogin() + extra);
        ASSERT_EQ(run.exitCode, 0) << text(run.err);
    }
    // Event and user name of each entry that `audit` prints.
    std::vector<std::pair<std::string, std::string>> events(const QStringList &rest = {}) const
    {
        const ToolRun run = tool({"audit"}, tp(rest));
        EXPECT_EQ(run.exitCode, 0) << text(run.err);
        std::vector<std::pair<std::string, std::string>> seen;
        for (const QByteArray &line : run.out.split('\n')) {
            if (line.isEmpty())
                continue;
            const QList<QByteArray> fields = line.split('\t');
            EXPECT_EQ(fields.size(), 6) << line.toStdString();
            if (fields.size() == 6)
                seen.emplace_back(fields[3].toStdString(), fields[4].toStdString());
        }
        return seen;
    }

    QString uri;
};

using Events = std::vector<std::pair<std::string, std::string>>;

std::string ToHexText(const std::string &bytes)
{
    return QByteArray::fromStdString(EncryptPassword(bytes)).toHex().toStdString();
}

TEST_P(GateholdToolSettings, CreateAndSetTurnLockoutAndTheTrailOnAndOff)
{
    create({"--lockout", "3/15", "--audit", "on"});
    EXPECT_EQ(setting(kLockoutSetting), "3/15");
    EXPECT_EQ(setting(kAuditSetting), "on");
    EXPECT_EQ(events(), (Events{{"user-created", "master"}}));

    ToolRun run = tool({"set"}, tp({"--lockout", "5/60"}));
    ASSERT_EQ(run.exitCode, 0) << text(run.err);
    EXPECT_EQ(text(run.out), shown() + ": lockout 5/60, audit on\n");
    EXPECT_EQ(setting(kLockoutSetting), "5/60");

    run = tool({"set"}, tp({"--lockout", "off", "--audit", "off"}));
    ASSERT_EQ(run.exitCode, 0) << text(run.err);
    EXPECT_EQ(text(run.out), shown() + ": lockout off, audit off\n");
    EXPECT_EQ(setting(kLockoutSetting), std::nullopt);
    EXPECT_EQ(setting(kAuditSetting), std::nullopt);
    // Turning the trail off is its last entry; what comes after is not on it.
    const ToolRun added =
        runTool(tp(QStringList{"users", "add"} + table() + QStringList{"nina", "--password", "pw-long-enough-pw"}));
    ASSERT_EQ(added.exitCode, 0) << text(added.err);
    EXPECT_EQ(events(), (Events{{"user-created", "master"},
                                {"settings-changed", ""},
                                {"settings-changed", ""}}));

    // A table made without them has neither.
    const ToolRun plain = runTool(QStringList{"create", path("plain.db"), "--kdf", "min", "--test-only-weak-kdf",
                                              "--master-password", "m", "--table-password", "t"});
    ASSERT_EQ(plain.exitCode, 0) << text(plain.err);
    TUsersTableFile opened(path("plain.db").toStdString(), std::string("t"));
    EXPECT_EQ(opened.Table().Setting(kLockoutSetting), std::nullopt);
    EXPECT_EQ(opened.Table().Setting(kAuditSetting), std::nullopt);
}

TEST_P(GateholdToolSettings, SetNeedsTheTablePasswordAndSoundValues)
{
    create();
    const struct {
        QStringList rest;
        int exitCode;
        const char *says;
    } cases[] = {
        {{"--lockout", "5/60", "--table-password", "wrong"}, 1, "no password of the session fits"},
        {tp({}), 2, "nothing to set: give --lockout, --audit, --password-policy or more"},
        {tp({"--lockout", "0/60"}), 2, "--lockout '0/60' is not N/MINUTES"},
        {tp({"--lockout", "5"}), 2, "--lockout '5' is not N/MINUTES"},
        {tp({"--audit", "yes"}), 2, "--audit 'yes' is neither on nor off"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rest.join(' ').toStdString());
        const ToolRun run = tool({"set"}, c.rest);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_NE(text(run.err).find(c.says), std::string::npos) << text(run.err);
    }
    EXPECT_EQ(setting(kLockoutSetting), std::nullopt);
    const ToolRun bad = tool({"create"}, QStringList{"--lockout", "x"} + sharedLogin());
    EXPECT_EQ(bad.exitCode, 2);
}

TEST_P(GateholdToolSettings, TheToolsChangesAreOnTheTrailWithoutTheirPasswords)
{
    create({"--audit", "on"});
    const auto users = [&](QStringList words) {
        const ToolRun run = runTool(tp(QStringList{"users", words.takeFirst()} + table() + words));
        EXPECT_EQ(run.exitCode, 0) << text(run.err);
    };
    users({"add", "nina", "--password", "nina-secret-long-enough-pw", "--access", "5", "--real-name", "Nina"});
    users({"passwd", "nina", "--password", "nina-later-long-enough-pw"});
    users({"access", "nina", "2"});
    users({"delete", "nina"});
    users({"list"}); // reading changes nothing
    // A new cost for the hashes is on the trail; asking for the same again is not.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(tool({"upgrade"}, tp({"--kdf", "interactive"})).exitCode, 0);

    EXPECT_EQ(events(), (Events{{"user-created", "master"},
                                {"user-created", "nina"},
                                {"password-set", "nina"},
                                {"access-changed", "nina"},
                                {"user-deleted", "nina"},
                                {"settings-changed", ""}}));
    const ToolRun run = tool({"audit"}, tp({}));
    for (const std::string secret : {"m-secret", "nina-secret", "nina-later"})
        for (const std::string &form : {secret, EncryptPassword(secret), ToHexText(secret)})
            EXPECT_EQ(text(run.out).find(form), std::string::npos) << secret;
    // Each line: time, OS user, host, event, user name, detail.
    EXPECT_EQ(run.out.split('\n')[0].split('\t')[1].toStdString(), AuditOsUser());
    EXPECT_EQ(run.out.split('\n')[0].split('\t')[2].toStdString(), AuditHost());

    EXPECT_EQ(events({"--since", "2000-01-01"}).size(), 6u);
    EXPECT_TRUE(events({"--since", "2999-01-01T00:00Z"}).empty());
    for (const char *wrong : {"yesterday", "2026-13-01", "2026-01-01T25:00", "2026-01-01x"}) {
        const ToolRun refused = tool({"audit"}, tp({"--since", wrong}));
        EXPECT_EQ(refused.exitCode, 2) << wrong;
        EXPECT_NE(text(refused.err).find("is not a UTC time"), std::string::npos) << wrong;
    }
    // Days that no calendar has are not carried into the next month.
    for (const char *wrong : {"2026-02-30", "2026-02-29T10:00", "2026-04-31", "2025-06-31Z"}) {
        const ToolRun refused = tool({"audit"}, tp({"--since", wrong}));
        EXPECT_EQ(refused.exitCode, 2) << wrong;
        EXPECT_NE(text(refused.err).find("is no date"), std::string::npos) << wrong;
    }
    EXPECT_EQ(events({"--since", "2024-02-29"}).size(), 6u);
}

// users unlock frees a name at every machine, a known name or the digest
// that the trail shows for an unknown one, and is on the trail; passwd
// frees the name too; neither touches another name's count.
TEST_P(GateholdToolSettings, UnlockAndPasswdFreeANameAtEveryMachine)
{
    create({"--lockout", "1/15", "--audit", "on"});
    const auto users = [&](QStringList words) {
        const ToolRun run = runTool(tp(QStringList{"users", words.takeFirst()} + table() + words));
        EXPECT_EQ(run.exitCode, 0) << text(run.err);
    };
    users({"add", "amy", "--password", "a-secret-long-enough-pw"});
    const std::string unknown = "?0123456789abcdef";
    const auto lock = [&](const std::string &name) {
        TUsersTableFile file(location(), std::string(kTablePassword));
        for (const char *host : {"desk", "stranger"})
            TLockout(file.Table()).Failed(name, UtcNow(), host);
    };
    const auto locked = [&](const std::string &name) {
        TUsersTableFile file(location(), std::string(kTablePassword));
        int machines = 0;
        for (const char *host : {"desk", "stranger"})
            machines += TLockout(file.Table()).MinutesLeft(name, UtcNow(), host) > 0;
        return machines;
    };
    const struct {
        QStringList command;
        std::string freed;
    } cases[] = {
        {{"unlock", "amy"}, "amy"},
        {{"unlock", QString::fromStdString(unknown)}, unknown},
        {{"passwd", "amy", "--password", "a-later-long-enough-pw"}, "amy"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command.join(' ').toStdString());
        lock("amy");
        lock(unknown);
        ASSERT_EQ(locked("amy"), 2);
        users(c.command);
        EXPECT_EQ(locked("amy"), c.freed == "amy" ? 0 : 2);
        EXPECT_EQ(locked(unknown), c.freed == unknown ? 0 : 2);
        const auto last = events().back();
        EXPECT_EQ(last, (std::pair<std::string, std::string>{
                            c.command[0] == "unlock" ? "unlocked" : "password-set", c.freed}));
        users({"unlock", "amy"});
        users({"unlock", QString::fromStdString(unknown)});
    }
    // The table password is needed, as for every other change.
    const ToolRun refused = runTool(QStringList{"users", "unlock"} + table() + QStringList{"amy"});
    EXPECT_NE(refused.exitCode, 0);
    // A name that would unlock nothing is refused, and nothing is recorded.
    lock("amy");
    const auto before = events();
    const struct {
        QString name;
        int exitCode;
        const char *says;
    } nothing[] = {
        {"", 2, "the user name to unlock is empty"},
        {"bob", 1, "no user 'bob' in '"},
        {"?0123456789ABCDEF", 1, "no user '?0123456789ABCDEF' in '"},
        {"?0123456789abcde", 1, "no user '?0123456789abcde' in '"},
    };
    for (const auto &n : nothing) {
        SCOPED_TRACE(n.name.toStdString());
        const ToolRun run = runTool(tp(QStringList{"users", "unlock"} + table() + QStringList{n.name}));
        EXPECT_EQ(run.exitCode, n.exitCode) << text(run.err);
        EXPECT_NE(text(run.err).find(n.says), std::string::npos) << text(run.err);
    }
    EXPECT_EQ(events(), before);
    EXPECT_EQ(locked("amy"), 2);
}

// A cost below the least this library takes, written into the settings by
// whoever can write them, is refused by every command and is damage to check.
TEST_P(GateholdToolSettings, AStorageCostBelowTheLeastTakenIsRefusedAndDamage)
{
    create();
    ToolOptions strict;
    strict.weakCosts = false;
    // The suite's tables are made at that cost: a program not told it may
    // use it refuses to hash a password at it.
    const ToolRun list = runTool(
        tp(QStringList{"users", "add"} + table() + QStringList{"nina", "--password", "n-secret-long-enough-pw"}),
        {}, strict);
    EXPECT_EQ(list.exitCode, 1) << text(list.err);
    EXPECT_NE(text(list.err).find("the setting 'password-storage' holds 'hashed:min', a cost below"
                                  " the least this library takes"),
              std::string::npos)
        << text(list.err);
    const ToolRun check = runTool(tp(QStringList{"check"} + table()), {}, strict);
    EXPECT_EQ(check.exitCode, 1) << text(check.err);
    EXPECT_EQ(text(check.out), shown() + ": damaged setting: Table '" + shown()
                                   + "': the setting 'password-storage' holds 'hashed:min', a cost"
                                     " below the least this library takes (interactive): every"
                                     " password hashed at it would be cheap to guess\n");
    // Put back at a cost it takes, the table is sound again.
    TUsersTableFile(location(), std::string(kTablePassword))
        .Table()
        .SetSetting(kPasswordStorageSetting, "hashed:interactive");
    const ToolRun again = runTool(tp(QStringList{"check"} + table()), {}, strict);
    EXPECT_EQ(again.exitCode, 0) << text(again.out + again.err);
    EXPECT_NE(text(again.out).find(": passwords hashed (interactive)"), std::string::npos)
        << text(again.out);
}

// A lockout or audit setting that no program wrote (any seat of a
// shared-login table can write one) is never taken as off: a login on the
// table fails with the setting named, check calls it damage, and set mends
// it.
TEST_P(GateholdToolSettings, ALockoutOrAuditSettingThatCannotBeReadFailsClosed)
{
    const std::tuple<const char *, const char *, const char *> cases[] = {
        {kLockoutSetting, "3/abc", "--lockout"},
        {kLockoutSetting, "0/0", "--lockout"},
        {kLockoutSetting, " 3/5", "--lockout"},
        {kLockoutSetting, "99999999999999999999/1", "--lockout"},
        {kAuditSetting, "maybe", "--audit"},
        {kAuditSetting, "off", "--audit"},
    };
    create();
    for (const auto &[setting, value, option] : cases) {
        SCOPED_TRACE(value);
        TUsersTableFile(location(), std::string(kTablePassword)).Table().SetSetting(setting, value);
        {
            TUsersTableFile opened(location(), std::string(kTablePassword));
            const TAuthenticator logins(opened.Table());
            EXPECT_THROW(logins.Attempt("master", "wrong"), EDatabaseError);
            EXPECT_THROW(logins.Attempt("master", "m-secret"), EDatabaseError);
        }
        const std::string named =
            "the setting '" + std::string(setting) + "' holds '" + value + "'";
        const ToolRun check = runTool(tp(QStringList{"check"} + table()));
        EXPECT_EQ(check.exitCode, 1) << text(check.err);
        EXPECT_NE(text(check.out).find(shown() + ": damaged setting: "), std::string::npos)
            << text(check.out);
        EXPECT_NE(text(check.out).find(named), std::string::npos) << text(check.out);
        // Setting the other rule leaves this one as it is, and an error.
        const ToolRun other = runTool(tp(QStringList{"set"} + table()
                                         + (std::string(option) == "--audit"
                                                ? QStringList{"--lockout", "off"}
                                                : QStringList{"--audit", "off"})));
        EXPECT_EQ(other.exitCode, 1) << text(other.err);
        EXPECT_NE(text(other.err).find(named), std::string::npos) << text(other.err);
        // Setting it anew mends it.
        const ToolRun mended = runTool(tp(QStringList{"set"} + table() + QStringList{option, "off"}));
        EXPECT_EQ(mended.exitCode, 0) << text(mended.err);
        EXPECT_EQ(runTool(tp(QStringList{"check"} + table())).exitCode, 0);
    }
}

// The machine that the lockout counts by (and the trail names) is its host
// name, which an account without any privilege chooses for its own programs
// in a user namespace: what the README says the per-machine rule does not
// restrain, shown with the tool run by "nobody" under a host name of its
// choosing.
TEST_F(GateholdToolUsers, AnUnprivilegedAccountChoosesTheHostNameItsFailuresCountUnder)
{
    const QString setpriv = QStandardPaths::findExecutable("setpriv");
    const QString unshare = QStandardPaths::findExecutable("unshare");
    if (setpriv.isEmpty() || unshare.isEmpty() || ::geteuid() != 0)
        GTEST_SKIP() << "needs setpriv, unshare and root to start an unprivileged account";
    // A directory of nobody's own, where he makes a table as any user may.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                      | QFileDevice::ExeOwner
                                                      | QFileDevice::ExeOther));
    const QString home = path("nobody");
    ASSERT_TRUE(QDir().mkdir(home));
    ASSERT_EQ(::chown(home.toLocal8Bit().constData(), 65534, 65534), 0);
    const QString table = home + "/users.db";
    QProcess p;
    p.setProgram(setpriv);
    p.setArguments({"--reuid=65534", "--regid=65534", "--clear-groups", unshare, "-r", "-u", "sh",
                    "-c", "hostname admins-desk && exec \"$0\" \"$@\"", GATEHOLD_TOOL, "create",
                    table, "--kdf", "min", "--test-only-weak-kdf", "--master-password", "m",
                    "--table-password", kTablePassword, "--lockout", "3/15", "--audit", "on"});
    p.start();
    ASSERT_TRUE(p.waitForFinished(60000));
    const QByteArray err = p.readAllStandardError();
    if (p.exitCode() != 0 && err.startsWith("unshare"))
        GTEST_SKIP() << "user namespaces are not open to unprivileged accounts here";
    ASSERT_EQ(p.exitCode(), 0) << err.toStdString();
    const ToolRun audit = runTool(tp({"audit", table}));
    ASSERT_EQ(audit.exitCode, 0) << text(audit.err);
    const QList<QByteArray> fields = audit.out.split('\n').front().split('\t');
    ASSERT_GE(fields.size(), 3) << text(audit.out);
    EXPECT_EQ(fields[2], "admins-desk");
    EXPECT_NE(fields[2].toStdString(), AuditHost());
}

// What anyone who can write the trail put into an entry (a shared-login
// table's every seat can) cannot steer the terminal that prints it: controls,
// bytes that are not UTF-8 and direction marks are shown escaped.
TEST_P(GateholdToolSettings, AuditEscapesControlsAndDirectionMarks)
{
    create({"--audit", "on"});
    struct Mark {
        const char *utf8;
        const char *shown;
    };
    const Mark marks[] = {
        {"\x1b", "\\x1b"},          {"\x7f", "\\x7f"},          {"\t", "\\x09"},
        {"\n", "\\x0a"},            {"\xff", "\\xff"},          {"\xc2", "\\xc2"},
        {"\xc2\x80", "\\u{80}"},     {"\xc2\x9b", "\\u{9B}"},     {"\xc2\x9f", "\\u{9F}"},
        {"\xd8\x9c", "\\u{61C}"},    {"\xe2\x80\x8e", "\\u{200E}"}, {"\xe2\x80\x8f", "\\u{200F}"},
        {"\xe2\x80\xaa", "\\u{202A}"}, {"\xe2\x80\xae", "\\u{202E}"}, {"\xe2\x81\xa6", "\\u{2066}"},
        {"\xe2\x81\xa9", "\\u{2069}"}, {"\\", "\\\\"},
        // What needs no escape is left as it is.
        {"\xc3\xab", "\xc3\xab"},    {"\xe2\x80\x90", "\xe2\x80\x90"},
    };
    std::string name = "amy", detail = "d", shownName = "amy", shownDetail = "d";
    for (const Mark &m : marks) {
        // A server keeps text in its encoding: bytes that are not UTF-8
        // reach only a file.
        if (GetParam() == Engine::Server && (m.utf8 == std::string("\xff") || m.utf8 == std::string("\xc2")))
            continue;
        name += std::string(m.utf8) + "x";
        detail += std::string(m.utf8) + "y";
        shownName += std::string(m.shown) + "x";
        shownDetail += std::string(m.shown) + "y";
    }
    {
        TUsersTableFile file(location(), std::string(kTablePassword));
        TAuditTrail(file.Table()).Write(std::string(AuditEvent::Login) + "\xe2\x80\xae", name, detail);
    }
    const ToolRun run = tool({"audit"}, tp({}));
    ASSERT_EQ(run.exitCode, 0) << text(run.err);
    const QList<QByteArray> lines = run.out.trimmed().split('\n');
    const QList<QByteArray> fields = lines.back().split('\t');
    ASSERT_EQ(fields.size(), 6) << text(run.out);
    EXPECT_EQ(fields[3].toStdString(), "login\\u{202E}");
    EXPECT_EQ(fields[4].toStdString(), shownName);
    EXPECT_EQ(fields[5].toStdString(), shownDetail);
    for (const char *raw : {"\x1b", "\x7f", "\xc2\x9b", "\xe2\x80\xae", "\xd8\x9c"})
        EXPECT_FALSE(run.out.contains(raw)) << raw;
}

INSTANTIATE_TEST_SUITE_P(Engines, GateholdToolSettings,
                         ::testing::Values(Engine::File, Engine::Server), testing::EngineName);

} // namespace
} // namespace gatehold
