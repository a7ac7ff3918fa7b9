// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// What the tool refuses to do, and how it names files in what it says.

#include "ToolFixture.h"

#include <PasswordCipher.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace gatehold {
namespace {

using namespace test;

TEST_F(GateholdToolUsers, FilesAreNamedAsTheyWereGiven)
{
    createTable("u.db");
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    const ToolOptions here{dir.path()};
    struct Case {
        QStringList args;
        const char *message;
    };
    const Case cases[] = {
        {{"users", "list", "u.db", "--table-password", "x"}, "'u.db' is protected"},
        {{"users", "list", "u", "--table-password", "x"}, "'u.db' is protected"},
        {{"users", "list", "./u.db", "--table-password", "x"}, "'./u.db' is protected"},
        {{"users", "list", "sub/../u.db", "--table-password", "x"}, "'sub/../u.db' is protected"},
        {tp({"users", "delete", "u.db", "nobody"}), "no user 'nobody' in 'u.db'"},
        {tp({"users", "add", "u", "master", "--password", "p-long-enough-pw"}), "'master' already exists in 'u.db'"},
        {{"users", "list", "gone.db"}, "'gone.db' not found"},
        {{"check", "gone"}, "'gone.db' not found"},
        {tp({"create", "u", "--master-password", "m"}), "'u.db' already exists"},
        {tp({"create", "no/dir/u.db", "--master-password", "m"}), "no directory 'no/dir' for 'no/dir/u.db'"},
    };
    for (const Case &c : cases)
        expectFailure(runTool(c.args, {}, here), 1, c.message, c.args.join(' ').toStdString());

    const ToolRun checked = runTool({"check", "u"}, {}, here);
    EXPECT_EQ(checked.out, "u.db: ok, protected by a table password\n") << text(checked.err);
}

// Without a user at level 0 what is open to level 0 only is open to nobody:
// the last one is neither deleted nor taken to another level unless --force
// says so.
TEST_F(GateholdToolUsers, TheLastUserAtLevelZeroStaysUnlessForced)
{
    const QString file = createTable("users.db");
    const auto last = [&](const char *user, const char *forced) {
        return "'" + std::string(user) + "' is the last user at level 0 in '" + file.toStdString()
               + "': without one, what is open to level 0 only (such as the users'"
                 " administration) is open to nobody; --force "
               + forced + " all the same";
    };
    const char *deletes = "deletes him";
    const char *changes = "changes his level";
    struct Step {
        QStringList args;
        std::string refusal; // empty: done
    };
    const Step steps[] = {
        {{"users", "delete", file, "master"}, last("master", deletes)},
        {{"users", "access", file, "master", "1"}, last("master", changes)},
        {{"users", "access", file, "master", "10"}, last("master", changes)},
        {{"users", "access", file, "master", "0"}, ""},
        {{"users", "add", file, "bob", "--access", "1", "--password", "b-long-enough-pw"}, ""},
        {{"users", "access", file, "bob", "5"}, ""},
        {{"users", "delete", file, "bob"}, ""},
        {{"users", "add", file, "amy", "--access", "0", "--password", "a-long-enough-pw"}, ""},
        {{"users", "access", file, "master", "5"}, ""},
        {{"users", "delete", file, "amy"}, last("amy", deletes)},
        {{"users", "access", file, "amy", "9"}, last("amy", changes)},
        {{"users", "access", file, "master", "0"}, ""},
        {{"users", "delete", file, "amy"}, ""},
        {{"users", "access", file, "master", "2", "--force"}, ""},
        {{"users", "add", file, "zed", "--access", "0", "--password", "z-long-enough-pw"}, ""},
        {{"users", "delete", file, "zed", "--force"}, ""},
    };
    for (const Step &step : steps) {
        const std::string what = step.args.join(' ').toStdString();
        if (step.refusal.empty()) {
            ok(tp(step.args));
            continue;
        }
        const QByteArray before = contents(file);
        expectFailure(runTool(tp(step.args)), 1, step.refusal, what);
        EXPECT_EQ(contents(file), before) << what;
    }
    EXPECT_EQ(list(file), "1\t2\tmaster\tMaster\n");

    const struct {
        QStringList args;
        const char *message;
    } misuse[] = {
        {{"users", "delete", file, "master", "--force=yes"}, "option --force takes no value"},
        {{"users", "access", file, "master", "0", "--force", "--force"}, "option --force given twice"},
        {{"users", "add", file, "carl", "--force"}, "unknown option '--force'"},
        {{"users", "passwd", file, "master", "--force"}, "unknown option '--force'"},
    };
    for (const auto &m : misuse)
        expectFailure(runTool(tp(m.args)), 2, m.message, m.args.join(' ').toStdString());
    EXPECT_EQ(list(file), "1\t2\tmaster\tMaster\n");
}

// An empty password for a user, given, read or typed, is refused unless
// --allow-empty-password says it is meant; a table password never is empty.
TEST_F(GateholdToolUsers, EmptyPasswordsAreRefusedUnlessAllowed)
{
    const QString file = createTable("users.db");
    const QByteArray before = contents(file);
    const QString fresh = path("fresh.db");
    const std::string refused = ": an empty password is refused without --allow-empty-password";
    struct Case {
        QStringList args;
        QByteArray input;
        int exitCode;
        std::string message;
    };
    const Case cases[] = {
        {tp({"create", fresh, "--kdf", "min", "--test-only-weak-kdf", "--master-password", ""}), "", 2,
         "--master-password" + refused},
        // echo | gatehold create
        {tp({"create", fresh, "--kdf", "min", "--test-only-weak-kdf"}), "\n", 1, "password for master" + refused},
        {{"create", fresh, "--kdf", "min", "--test-only-weak-kdf"}, "t\n\n", 1, "password for master" + refused},
        {tp({"users", "add", file, "bob", "--password", ""}), "", 2, "--password" + refused},
        {tp({"users", "add", file, "bob", "--password="}), "", 2, "--password" + refused},
        {tp({"users", "add", file, "bob"}), "\n", 1, "password for bob" + refused},
        {{"users", "add", file, "bob"}, "t\n\n", 1, "password for bob" + refused},
        {tp({"users", "passwd", file, "master", "--password", ""}), "", 2, "--password" + refused},
        {tp({"users", "passwd", file, "master"}), "\n", 1, "new password for master" + refused},
        {{"create", fresh, "--table-password", "", "--master-password", "m",
          "--allow-empty-password"},
         "", 2, "an empty table password protects nothing"},
        {{"create", fresh, "--kdf", "min", "--test-only-weak-kdf", "--allow-empty-password"}, "\n\n", 1,
         "an empty table password protects nothing"},
        {tp({"users", "add", file, "bob", "--allow-empty-password=yes"}), "", 2,
         "option --allow-empty-password takes no value"},
        {tp({"users", "add", file, "bob", "--allow-empty-password", "--allow-empty-password"}), "",
         2, "option --allow-empty-password given twice"},
        {tp({"users", "access", file, "master", "0", "--allow-empty-password"}), "", 2,
         "unknown option '--allow-empty-password'"},
    };
    for (const Case &c : cases)
        expectFailure(runTool(c.args, c.input), c.exitCode, c.message,
                      c.args.join(' ').toStdString());
    EXPECT_FALSE(QFileInfo::exists(fresh));
    EXPECT_EQ(contents(file), before);

    const QString given = path("given.db");
    const QString read = path("read.db");
    ok(tp({"create", given, "--kdf", "min", "--test-only-weak-kdf", "--master-password", "", "--allow-empty-password"}));
    ok(tp({"create", read, "--kdf", "min", "--test-only-weak-kdf", "--allow-empty-password"}), "\n");
    ok(tp({"users", "add", file, "bob", "--password", "", "--allow-empty-password"}));
    ok(tp({"users", "add", file, "carl", "--allow-empty-password"}), "\n");
    ok(tp({"users", "passwd", file, "master", "--allow-empty-password"}), "\n");
    for (const auto &[table, user] : {std::pair{given, "master"}, std::pair{read, "master"},
                                      std::pair{file, "bob"}, std::pair{file, "carl"},
                                      std::pair{file, "master"}})
        EXPECT_TRUE(holdsPassword("", table, user)) << user;
}

// On a terminal an empty entry is refused at once, not asked for again.
TEST_F(GateholdToolUsers, AnEmptyPasswordTypedIsRefusedUnlessAllowed)
{
    const QString file = createTable("users.db");
    const QByteArray prompt = "Table password for " + file.toUtf8() + ": ";
    auto run = test::runToolOnTerminal({"users", "add", file, "bob"},
                                       {{prompt, "t\n"}, {"Password for bob: ", "\n"}});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.endsWith("Password for bob: gatehold: password for bob: an empty password"
                                 " is refused without --allow-empty-password\n"))
        << text(run.err);
    EXPECT_FALSE(run.err.contains("Again")) << text(run.err);
    EXPECT_EQ(storedPassword(file, "bob"), std::nullopt);

    const QString created = path("created.db");
    run = test::runToolOnTerminal({"create", created, "--kdf", "min", "--test-only-weak-kdf"},
                                  {{"Table password for " + created.toUtf8() + ": ", "\n"}});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.endsWith(": gatehold: an empty table password protects nothing\n"))
        << text(run.err);
    EXPECT_FALSE(run.err.contains("Again")) << text(run.err);
    EXPECT_FALSE(QFileInfo::exists(created));

    run = test::runToolOnTerminal({"users", "add", file, "bob", "--allow-empty-password"},
                                  {{prompt, "t\n"}, {"Password for bob: ", "\n"}, {"Again: ", "\n"}});
    EXPECT_EQ(run.exitCode, 0) << text(run.err);
    EXPECT_TRUE(holdsPassword("", file, "bob"));
}

// "create DIR" would make DIR.db beside the directory: refused, and the
// table named inside it, or beside it with its extension, is made.
TEST_F(GateholdToolUsers, CreateRefusesADirectory)
{
    QDir top(dir.path());
    ASSERT_TRUE(top.mkdir("staff"));
    ASSERT_TRUE(top.mkdir("box.db"));
    ASSERT_TRUE(QFile::link(path("staff"), path("link")));
    const ToolOptions here{dir.path()};
    struct Case {
        const char *given;
        const char *message;
    };
    const Case refused[] = {
        {"staff", "'staff' is a directory; name the table file, as in 'staff/users.db' or 'staff.db'"},
        {"./staff", "'./staff' is a directory; name the table file, as in './staff/users.db' or"
                    " './staff.db'"},
        {"box.db", "'box.db' is a directory; name the table file, as in 'box.db/users.db'"},
        {"link", "'link' is a directory"},
    };
    for (const Case &c : refused) {
        const ToolRun run = runTool(tp({"create", c.given, "--kdf", "min", "--test-only-weak-kdf", "--master-password", "m"}),
                                    {}, here);
        expectFailure(run, 1, c.message, c.given);
    }
    EXPECT_EQ(top.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"box.db", "link", "staff"}));
    EXPECT_TRUE(QDir(path("staff")).isEmpty());

    for (const char *file : {"staff/users.db", "staff.db"}) {
        ok(tp({"create", file, "--kdf", "min", "--test-only-weak-kdf", "--master-password", "m"}), {}, here);
        EXPECT_EQ(list(path(file)), kMasterOnly) << file;
    }
}

// Restores what a test took away, so that the directory can be removed.
class PermissionsBack {
public:
    explicit PermissionsBack(std::vector<QString> paths) : paths_(std::move(paths)) {}
    ~PermissionsBack()
    {
        for (const QString &path : paths_)
            QFile::setPermissions(path, QFileInfo(path).isDir() ? kDirectory : kFile);
    }
    PermissionsBack(const PermissionsBack &) = delete;
    PermissionsBack &operator=(const PermissionsBack &) = delete;

    static constexpr QFileDevice::Permissions kFile =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    static constexpr QFileDevice::Permissions kDirectory =
        kFile | QFileDevice::ExeOwner;

private:
    std::vector<QString> paths_;
};

// Each permission problem is named with what it is on, before any password
// is asked; what the permissions allow still works.
TEST_F(GateholdToolUsers, PermissionDeniedIsNamedWithWhatItIsOn)
{
    if (const std::string why = WhyPermissionsCannotHold(); !why.empty())
        GTEST_SKIP() << why;
    constexpr QFileDevice::Permissions none = {};
    constexpr QFileDevice::Permissions readOnly = QFileDevice::ReadOwner;
    constexpr QFileDevice::Permissions noWrites = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
    ASSERT_TRUE(QDir(dir.path()).mkdir("locked"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("closed"));
    const std::vector<QString> tables = {createTable("unreadable.db"), createTable("readonly.db"),
                                         createTable("locked/users.db"),
                                         createTable("closed/users.db")};
    const PermissionsBack back(
        {tables[0], tables[1], tables[2], tables[3], path("locked"), path("closed")});
    ASSERT_TRUE(QFile::setPermissions(tables[0], none));
    ASSERT_TRUE(QFile::setPermissions(tables[1], readOnly));
    ASSERT_TRUE(QFile::setPermissions(path("locked"), noWrites));
    ASSERT_TRUE(QFile::setPermissions(path("closed"), none));
    std::vector<QByteArray> before;
    for (const QString &table : {tables[1], tables[2]})
        before.push_back(contents(table));

    const ToolOptions held{dir.path(), true};
    struct Case {
        QStringList args;
        const char *message;
    };
    const Case cases[] = {
        {tp({"users", "list", "unreadable.db"}),
         "cannot read 'unreadable.db': permission denied on the file"},
        {{"check", "unreadable"}, "cannot read 'unreadable.db': permission denied on the file"},
        {tp({"users", "add", "unreadable.db", "bob", "--password", "b-long-enough-pw"}),
         "cannot change 'unreadable.db': permission denied on the file"},
        // No password given: refused before one is asked.
        {{"users", "add", "readonly.db", "bob"},
         "cannot change 'readonly.db': permission denied on the file"},
        {tp({"users", "passwd", "readonly.db", "master", "--password", "x-long-enough-pw"}),
         "cannot change 'readonly.db': permission denied on the file"},
        {tp({"users", "access", "readonly.db", "master", "0"}),
         "cannot change 'readonly.db': permission denied on the file"},
        {tp({"users", "delete", "readonly.db", "nobody"}),
         "cannot change 'readonly.db': permission denied on the file"},
        {{"users", "add", "locked/users.db", "bob"},
         "cannot change 'locked/users.db': permission denied on the directory 'locked', where a"
         " change keeps its journal file"},
        {tp({"create", "locked/new.db", "--master-password", "m"}),
         "cannot create 'locked/new.db': permission denied on the directory 'locked'"},
        {tp({"users", "list", "closed/users.db"}),
         "cannot read 'closed/users.db': permission denied on the directory 'closed'"},
        {{"check", "closed/users.db"},
         "cannot read 'closed/users.db': permission denied on the directory 'closed'"},
        {tp({"users", "delete", "closed/users.db", "nobody"}),
         "cannot change 'closed/users.db': permission denied on the directory 'closed'"},
        {tp({"create", "closed/new.db", "--master-password", "m"}),
         "cannot create 'closed/new.db': permission denied on the directory 'closed'"},
    };
    for (const Case &c : cases)
        expectFailure(runTool(c.args, {}, held), 1, c.message, c.args.join(' ').toStdString());

    // Reading needs neither a writable file nor a writable directory.
    for (const char *readable : {"readonly.db", "locked/users.db"}) {
        const ToolRun listed = runTool(tp({"users", "list", readable}), {}, held);
        EXPECT_EQ(listed.out, kMasterOnly) << readable << ": " << text(listed.err);
        const ToolRun checked = runTool({"check", readable}, {}, held);
        EXPECT_EQ(checked.exitCode, 0) << readable << ": " << text(checked.out + checked.err);
    }
    EXPECT_EQ(contents(tables[1]), before[0]);
    EXPECT_EQ(contents(tables[2]), before[1]);
    EXPECT_EQ(QDir(path("locked")).entryList(QDir::Files | QDir::Hidden),
              QStringList{"users.db"});
}

} // namespace
} // namespace gatehold
