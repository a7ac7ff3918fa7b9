// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// The tool's care for secrets and files: only tests make cheap tables, new
// table files are their owner's, passwords come from files rather than the
// command line, and a table whose verifier was taken away stays shut.

#include "ToolFixture.h"

#include <DataFixture.h>

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace gatehold {
namespace {

using namespace test;

// Every command that asks for the cheapest cost must also carry this option, as the first test
// shows.
constexpr char kWeak[] = "--test-only-weak-kdf";

mode_t modeOf(const QString &file)
{
    struct stat status = {};
    EXPECT_EQ(::stat(file.toLocal8Bit().constData(), &status), 0) << file.toStdString();
    // The mask keeps the permission, setuid, setgid and sticky bits and drops the file-type bits.
    // A regular file reported as 0100600 gives 0600. A failed stat leaves `status` zeroed, so the
    // result is 0.
    return status.st_mode & 07777;
}

class ToolFileSecrets : public GateholdToolUsers {
protected:
    // The bytes are written exactly as given, with no newline added, so each test controls line
    // endings, NUL bytes and length itself.
    QString secretFile(const QString &name, const QByteArray &bytes)
    {
        const QString file = path(name);
        writeFile(file, bytes);
        return file;
    }
};

TEST_F(ToolFileSecrets, TheMinimumCostIsForTestsOnly)
{
    const QString file = createTable("u.db");
    struct Case {
        QStringList args;
        std::string help;
    };
    // Each refused case asks for min without kWeak: once for create, and once each for upgrade in
    // the separate-value and the "=" form.
    const Case refused[] = {
        {{"create", path("new.db"), "--kdf", "min", "--master-password", "m"}, "create"},
        {tp({"upgrade", file, "--kdf", "min"}), "upgrade"},
        {tp({"upgrade", file, "--kdf=min"}), "upgrade"},
    };
    for (const Case &c : refused) {
        const std::string what = c.args.join(' ').toStdString();
        expectUsageError(runTool(c.args), "--kdf min is for tests only", c.help, what);
    }
    // A refused create must not leave a half-made file behind.
    EXPECT_FALSE(QFile::exists(path("new.db")));
    // The named option lets it through, as every other test of the tool shows.
    EXPECT_FALSE(runTool(tp({"upgrade", file, "--kdf", "min", kWeak})).exitCode);
    // No help offers it.
    for (const char *command : {"create", "upgrade", "copy"}) {
        const ToolRun help = runTool({command, "--help"});
        EXPECT_EQ(help.exitCode, 0) << command;
        // "min|" would show min among the choices a help text lists, so its absence means no
        // command's help offers the cheapest cost.
        EXPECT_EQ(help.out.indexOf("min|"), -1) << command << ": " << text(help.out);
        EXPECT_EQ(help.out.indexOf(kWeak), -1) << command << ": " << text(help.out);
    }
}

TEST_F(ToolFileSecrets, NewTableFilesAndTheirJournalsHaveTheirOwnersModeUnlessAsked)
{
    const QString source = createTable("source.db");
    struct Case {
        QString file;
        QStringList args;
        mode_t mode;
    };
    // Without --mode, both create and copy give 0600. --mode is accepted as a separate value
    // ("660") and in the "=" form with a leading zero ("=0640").
    const Case cases[] = {
        {path("made.db"), tp({"create", path("made.db"), "--kdf", "min", kWeak,
                              "--master-password", "m"}),
         0600},
        {path("group.db"), tp({"create", path("group.db"), "--kdf", "min", kWeak,
                               "--master-password", "m", "--mode", "660"}),
         0660},
        {path("copied.db"), tp({"copy", source, path("copied.db")}), 0600},
        {path("shared.db"), tp({"copy", source, path("shared.db"), "--mode=0640"}), 0640},
    };
    ToolOptions noUmask;
    noUmask.noUmask = true; // the mode is the tool's, not the umask's
    for (const Case &c : cases) {
        const std::string what = c.args.join(' ').toStdString();
        const ToolRun run = runTool(c.args, {}, noUmask);
        ASSERT_EQ(run.exitCode, 0) << what << ": " << text(run.err);
        EXPECT_EQ(modeOf(c.file), c.mode) << what;
        // A journal kept after its write shows the mode SQLite gives it.
        {
            testing::RawConnection raw(c.file.toStdString());
            raw.exec("PRAGMA journal_mode = PERSIST");
            raw.exec("INSERT INTO data (\"User Name\") VALUES ('journal')");
        }
        EXPECT_EQ(modeOf(c.file + "-journal"), c.mode) << what;
    }
}

TEST_F(ToolFileSecrets, AModeThatOpensTheTableToEveryoneOrShutsOutItsOwnerIsRefused)
{
    const QString source = createTable("source.db");
    struct Case {
        const char *mode;
        std::string message;
    };
    // The first four set a bit for every other account. 400 and 060 take read or write away from
    // the owner. 1600 sets the sticky bit above 0777. The last three are not accepted as octal
    // modes, including the five-digit "00600".
    const Case cases[] = {
        {"666", "every local account"}, {"604", "every local account"},
        {"602", "every local account"}, {"0601", "every local account"},
        {"400", "read and write"},      {"060", "read and write"},
        {"1600", "at most 0777"},       {"6x0", "not an octal mode"},
        {"", "not an octal mode"},      {"00600", "not an octal mode"},
    };
    for (const Case &c : cases) {
        // Each mode is tried on create and on copy, and each must be refused with the same
        // message.
        for (const QStringList &args :
             {QStringList{"create", path("new.db"), "--kdf", "min", kWeak, "--master-password",
                          "m", "--table-password", "t", "--mode", c.mode},
              tp({"copy", source, path("new.db"), "--mode", c.mode})}) {
            const std::string what = args.join(' ').toStdString();
            expectUsageError(runTool(args), c.message, args[0].toStdString(), what);
            EXPECT_FALSE(QFile::exists(path("new.db"))) << what;
        }
    }
}

TEST_F(ToolFileSecrets, CheckNamesATableThatEveryLocalAccountCanUse)
{
    const QString file = createTable("u.db");
    const std::string name = file.toStdString();
    struct Case {
        mode_t mode;
        std::string warning; // empty: none
    };
    // Owner and group modes draw no warning. Each mode that lets every account in draws one line
    // naming what it allows, printed before the ok line, and the exit code stays 0.
    const Case cases[] = {
        {0600, ""},
        {0660, ""},
        {0644, "readable by every local account: chmod 600 " + name},
        {0606, "readable and writable by every local account: chmod 600 " + name},
        {0602, "writable by every local account: chmod 600 " + name},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        // The same file is reused, so each case sets its own mode before running check.
        ASSERT_EQ(::chmod(file.toLocal8Bit().constData(), c.mode), 0);
        const ToolRun run = runTool({"check", file});
        EXPECT_EQ(run.exitCode, 0) << text(run.err);
        const std::string okLine = name + ": ok, protected by a table password\n";
        EXPECT_EQ(text(run.out),
                  (c.warning.empty() ? "" : name + ": warning: " + c.warning + "\n") + okLine);
    }
}

TEST_F(ToolFileSecrets, PasswordsComeFromTheFirstLineOfAFileOrStandardInput)
{
    // The table file has a second line that must be ignored. The CRLF file must give the same
    // password "t" once its "\r\n" is stripped. The master file has no newline at all.
    const QString table = secretFile("table.txt", "t\nsecond line\n");
    const QString crlf = secretFile("crlf.txt", "t\r\n");
    const QString master = secretFile("master.txt", "m-from-file");
    const QString user = secretFile("user.txt", "u pass from a file\n");
    const QString changed = secretFile("changed.txt", "a new pass for him\n");
    const QString file = path("u.db");
    ok({"create", file, "--kdf", "min", kWeak, "--table-password-file", table,
        "--master-password-file", master});
    EXPECT_TRUE(holdsPassword("m-from-file", file, "master"));
    ok({"users", "add", file, "bob", "--table-password-file", crlf, "--password-file", user});
    EXPECT_TRUE(holdsPassword("u pass from a file", file, "bob"));
    // "-": the first line of standard input; the next lines are for what is asked.
    ok({"users", "passwd", file, "bob", "--table-password-file", "-"}, "t\nsecond of them\nsecond of them\n");
    EXPECT_TRUE(holdsPassword("second of them", file, "bob"));
    ok({"users", "passwd", file, "bob", "--table-password", "t", "--password-file", "-"},
       "a new pass for him\n");
    EXPECT_TRUE(holdsPassword("a new pass for him", file, "bob"));
    // Both file options also take the "=" form.
    ok({"users", "passwd", file, "bob", "--table-password-file=" + table,
        "--password-file=" + changed});
    EXPECT_EQ(list(file, {"--table-password-file", table}),
              QByteArray(kMasterOnly).prepend("2\t10\tbob\t\n"));
    const ToolRun copied = runTool({"copy", file, path("v.db"), "--table-password-file", crlf});
    EXPECT_EQ(copied.exitCode, 0) << text(copied.err);

    struct Case {
        QStringList args;
        QByteArray input;
        int exitCode;
        std::string message;
    };
    const QString missing = path("missing.txt");
    const QString fifo = path("fifo");
    // The FIFO is made with no program writing into it, for the case near the end of the list.
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    // Exit code 1 marks a password that could not be read or was refused. Exit code 2 marks
    // options that conflict or do not exist. For length, 256 bytes is one past the 255-byte limit.
    const Case failures[] = {
        {{"users", "list", file, "--table-password-file", missing}, {}, 1,
         "--table-password-file: cannot read '" + missing.toStdString() + "'"},
        {{"users", "list", file, "--table-password-file", path(".")}, {}, 1,
         "--table-password-file: cannot read"},
        {{"users", "list", file, "--table-password-file", "-"}, {}, 1,
         "--table-password-file: no password on standard input"},
        {{"users", "list", file, "--table-password-file", secretFile("long.txt", QByteArray(256, 'x'))},
         {}, 1, "at most 255 bytes"},
        {{"users", "add", file, "carl", "--table-password", "t", "--password-file", missing}, {}, 1,
         "--password-file: cannot read"},
        {{"users", "list", file, "--table-password-file", table, "--table-password", "t"}, {}, 2,
         "give --table-password or --table-password-file, not both"},
        {{"users", "list", file, "--table-password-file", table, "--table-password-env", "T"}, {},
         2, "give --table-password-file or --table-password-env, not both"},
        {{"users", "add", file, "carl", "--table-password-file", "-", "--password-file", "-"},
         "t\nx\n", 2, "only one option can read its password from standard input"},
        {{"users", "add", file, "carl", "--table-password", "t", "--password-file",
          secretFile("empty.txt", "\n")},
         {}, 2, "--password-file: an empty password is refused"},
        {{"users", "list", file, "--password-file", user}, {}, 2,
         "unknown option '--password-file'"},
        // An endless input is refused once it passes the longest password.
        {{"users", "list", file, "--table-password-file", "/dev/zero"}, {}, 1,
         "--table-password-file: a password is at most 255 bytes"},
        {{"users", "list", file, "--table-password-file", "-"}, QByteArray(1 << 20, 'x'), 1,
         "--table-password-file: a password is at most 255 bytes"},
        {{"users", "list", file, "--table-password-file", fifo}, {}, 1,
         "--table-password-file: '" + fifo.toStdString() + "' is a FIFO that no program writes"},
        // A NUL byte would cut the password short where it goes as a C string.
        {{"users", "list", file, "--table-password-file",
          secretFile("nul.txt", QByteArray("t\0tail\n", 7))},
         {}, 1, "--table-password-file: a password holds a NUL byte"},
        {{"users", "add", file, "carl", "--table-password", "t", "--password-file", "-"},
         QByteArray("pw\0tail\n", 8), 1, "--password-file: a password holds a NUL byte"},
        {{"users", "add", file, "carl", "--table-password", "t"}, QByteArray("pw\0tail\n", 8), 1,
         "a password holds a NUL byte"},
    };
    for (const Case &c : failures)
        expectFailure(runTool(c.args, c.input), c.exitCode, c.message,
                      c.args.join(' ').toStdString());
    // None of the failing runs changed the table, so bob still has the password he was last given.
    EXPECT_TRUE(holdsPassword("a new pass for him", file, "bob"));
}

TEST_F(ToolFileSecrets, APasswordOnTheCommandLineDrawsOneWarningLine)
{
    const QString file = createTable("u.db");
    const QString table = secretFile("table.txt", "t\n");
    ToolOptions warned;
    warned.passwordWarning = true;
    struct Case {
        QStringList args;
        std::vector<std::string> options; // each warned of, in order
    };
    // Each case lists its warnings in the order they must appear. The last two pass no password as
    // an argument, and the final one reads "t" from the standard input that every run is given.
    const Case cases[] = {
        {tp({"users", "list", file}), {"--table-password"}},
        {tp({"users", "add", file, "ann", "--password", "a-long-enough-pw"}), {"--password", "--table-password"}},
        {{"create", path("n.db"), "--kdf", "min", kWeak, "--table-password=t",
          "--master-password", "m"},
         {"--table-password", "--master-password"}},
        {{"users", "list", file, "--table-password-file", table}, {}},
        {{"users", "list", file}, {}},
    };
    for (const Case &c : cases) {
        const std::string what = c.args.join(' ').toStdString();
        const ToolRun run = runTool(c.args, "t\n", warned);
        EXPECT_EQ(run.exitCode, 0) << what << ": " << text(run.err);
        std::string expected;
        for (const std::string &option : c.options)
            expected += "gatehold: warning: " + option
                        + " on the command line is visible to other local users (/proc/";
        std::string seen;
        for (const QByteArray &line : run.err.split('\n'))
            if (!line.isEmpty()) {
                const std::string l = line.toStdString();
                // The option name starts after "gatehold: warning: " (19 characters) and runs to
                // the next space. For "--table-password", the line must end with "/cmdline); use
                // --table-password-file".
                EXPECT_TRUE(l.ends_with("/cmdline); use " + l.substr(19, l.find(' ', 19) - 19)
                                        + "-file"))
                    << what << ": " << l;
                // Each line is cut after "(/proc/" (7 characters), dropping the part that varies
                // from run to run. The cut lines are then joined without newlines, just as
                // `expected` is built.
                seen += l.substr(0, l.find("(/proc/") + 7);
            }
        EXPECT_EQ(seen, expected) << what << ": " << text(run.err);
    }
}

TEST_F(ToolFileSecrets, ATableWhoseVerifierWasDeletedIsRefusedWhateverThePassword)
{
    const QString file = createTable("u.db");
    // The temporary connection deletes the verifier's row and is closed at the end of this
    // statement.
    testing::RawConnection(file.toStdString())
        .exec("DELETE FROM gatehold_meta WHERE key = 'password-verifier'");
    const std::string refused = "password verifier is missing, though it was made protected";
    // A wrong password, the password set the test itself gives, and an empty password all meet the
    // same refusal, with exit code 1.
    for (const QStringList &args :
         {QStringList{"users", "list", file, "--table-password", "wrong"}, tp({"users", "list", file}),
          QStringList{"users", "add", file, "eve", "--table-password", "", "--password", "e-long-enough-pw"}}) {
        expectFailure(runTool(args), 1, refused, args.join(' ').toStdString());
    }
    // Read from standard input too: the table still counts as protected.
    expectFailure(runTool({"users", "list", file}, "anything\n"), 1, refused, "asked");
    // check reports the missing verifier on standard output and exits with 1 instead of 0.
    const ToolRun checked = runTool({"check", file});
    EXPECT_EQ(checked.exitCode, 1);
    EXPECT_EQ(text(checked.out), file.toStdString() + ": " + "its password verifier is missing,"
                                     " though it was made protected: it opens for nobody (restore"
                                     " it from a backup)\n");
}

} // namespace
} // namespace gatehold
