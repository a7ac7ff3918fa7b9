// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// create, users and check, run as the real executable on real table files.

#include "ToolFixture.h"

#include <DBErrors.h>
#include <PasswordCipher.h>
#include <Table.h>
#include <TableFile.h>
#include <UsersTable.h>
#include <UsersTableFile.h>

#include <DataFixture.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>

namespace gatehold {
namespace {

using namespace test;

// A create with no extra options must give a table that lists only the master, opens with the
// master's password "m", carries a table password and passes CheckTable against the users
// definition, where an empty result means no problem was found.
TEST_F(GateholdToolUsers, CreateMakesASoundTableHoldingTheMaster)
{
    const QString file = createTable("users.db");
    EXPECT_EQ(list(file), kMasterOnly);
    EXPECT_TRUE(holdsPassword("m", file, "master"));
    EXPECT_TRUE(IsTableProtected(file.toStdString()));
    EXPECT_TRUE(CheckTable(file.toStdString(), UsersTableDef()).empty());
    // Made whole beside the file and moved into place: nothing else is left.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"users.db"});
}

TEST_F(GateholdToolUsers, AFileNamedWithoutExtensionIsTheOneTheComponentOpens)
{
    // The name has no extension, so the tool writes "staff.db" and never a file called "staff".
    // Later commands given "staff" reach that same file, as the add checked through "staff.db"
    // shows.
    createTable("staff");
    EXPECT_FALSE(QFileInfo::exists(path("staff")));
    EXPECT_TRUE(QFileInfo::exists(path("staff.db")));
    EXPECT_EQ(list(path("staff")), kMasterOnly);
    ok(tp({"users", "add", path("staff"), "bob", "--password", "b-long-enough-pw"}));
    EXPECT_TRUE(holdsPassword("b-long-enough-pw", path("staff.db"), "bob"));
}

TEST_F(GateholdToolUsers, AProtectedTableOpensOnlyWithItsPassword)
{
    const QString file = createTable("users.db", {"--table-password", "open sesame"});
    const std::string name = file.toStdString();
    ASSERT_TRUE(IsTableProtected(name));
    // The table carries the enciphered password, as the component hands it
    // to the session: the file opens with the password as the component is
    // given it.
    EXPECT_TRUE(holdsPassword("m", file, "master", "open sesame"));
    // The engine refuses "open", a prefix of the right password, with EDBEngineError rather than
    // opening the file.
    EXPECT_THROW(storedPassword(file, "master", "open"), EDBEngineError);

    // These variables sit in this process's environment, which the tool reads when it starts: one
    // holds the right password and one a wrong one. The third is removed in case the outer
    // environment set it, so the unset case holds.
    qputenv("GATEHOLD_TEST_TABLE_PASSWORD", "open sesame");
    qputenv("GATEHOLD_TEST_WRONG_PASSWORD", "open");
    qunsetenv("GATEHOLD_TEST_UNSET");
    struct Case {
        QStringList args;
        QByteArray input;
        const char *message;
    };
    // The add case gives the user's password on the command line but nothing on stdin, so the
    // table's password is still missing: a user's password never stands in for the table's.
    const Case refused[] = {
        {{"users", "list", file}, "", "no password on standard input"},
        {{"users", "list", file}, "open\n", "no password of the session fits"},
        {{"users", "list", file, "--table-password", "open"}, "", "no password of the session fits"},
        {{"users", "add", file, "bob", "--password", "b-long-enough-pw"}, "", "no password on standard input"},
        {{"users", "delete", file, "master", "--table-password", "x"}, "",
         "no password of the session fits"},
        {{"users", "list", file, "--table-password-env", "GATEHOLD_TEST_WRONG_PASSWORD"}, "",
         "no password of the session fits"},
        {{"users", "list", file, "--table-password-env", "GATEHOLD_TEST_UNSET"}, "",
         "the environment variable 'GATEHOLD_TEST_UNSET' is not set"},
    };
    // Each refusal must exit 1 with its message, and the joined arguments label a failing case.
    for (const Case &c : refused)
        expectFailure(runTool(c.args, c.input), 1, c.message, c.args.join(' ').toStdString());

    // The right password opens the table by option and by variable alike.
    EXPECT_EQ(list(file, {"--table-password", "open sesame"}), kMasterOnly);
    EXPECT_EQ(list(file, {"--table-password-env", "GATEHOLD_TEST_TABLE_PASSWORD"}), kMasterOnly);
    ok({"users", "add", file, "bob", "--password", "b-long-enough-pw", "--table-password-env",
        "GATEHOLD_TEST_TABLE_PASSWORD"});
    // With no password on the command line, both passwords come from stdin, one per line. If the
    // lines were swapped, carl's password would be taken for the table's and the table would not
    // open.
    ok({"users", "add", file, "carl"}, "open sesame\ncarl's-long-enough-pw\n"); // the table's line first
    EXPECT_TRUE(holdsPassword("b-long-enough-pw", file, "bob", "open sesame"));
    EXPECT_TRUE(holdsPassword("carl's-long-enough-pw", file, "carl", "open sesame"));
}

TEST_F(GateholdToolUsers, CreateLeavesAnExistingFileAsItIs)
{
    const QString table = createTable("users.db");
    const QString notes = path("notes.txt");
    writeFile(notes, "not a table\n");
    // A real table and a plain text file both count as existing, so create must refuse either one
    // with exit 1.
    for (const QString &file : {table, notes}) {
        const QByteArray before = contents(file);
        const ToolRun run = runTool({"create", file, "--kdf", "min", "--test-only-weak-kdf", "--master-password", "new",
                                     "--table-password", "t"});
        expectFailure(run, 1, "already exists", file.toStdString());
        // Comparing every byte shows the file was not rewritten, truncated or touched.
        EXPECT_EQ(contents(file), before);
    }
    // The table still opens with the old master password "m", not "new".
    EXPECT_TRUE(holdsPassword("m", table, "master"));
}

TEST_F(GateholdToolUsers, UsersAreAddedChangedAndDeleted)
{
    const QString file = createTable("users.db");
    ok(tp({"users", "add", file, "bob", "--real-name", "Bob Brown", "--access", "3", "--password",
           "b0b-long-enough-pw"}));
    // Options stand anywhere after the command, in either form.
    ok(tp({"users", "add", "--access=0", file, "--password=", "alice", "--allow-empty-password"}));
    // The list columns are UserId, access level, user name and real name, separated by tabs. Rows
    // are sorted by name, not by id: alice was added third and got UserId 3, yet she comes first.
    EXPECT_EQ(list(file), "3\t0\talice\t\n"
                          "2\t3\tbob\tBob Brown\n"
                          "1\t0\tmaster\tMaster\n");
    EXPECT_TRUE(holdsPassword("b0b-long-enough-pw", file, "bob"));
    // In the joined form "--password=" gives an empty value, and with --allow-empty-password the
    // stored password is the empty string.
    EXPECT_TRUE(holdsPassword("", file, "alice"));

    ok(tp({"users", "passwd", file, "bob", "--password", "n3w pass-long-enough-pw"}));
    EXPECT_TRUE(holdsPassword("n3w pass-long-enough-pw", file, "bob"));
    // Level 10 is accepted, while 11 is a usage error, so levels run from 0 to 10.
    ok(tp({"users", "access", file, "bob", "10"}));
    ok(tp({"users", "access", file, "alice", "7"}));
    EXPECT_EQ(list(file), "3\t7\talice\t\n"
                          "2\t10\tbob\tBob Brown\n"
                          "1\t0\tmaster\tMaster\n");

    ok(tp({"users", "delete", file, "bob"}));
    ok(tp({"users", "delete", file, "alice"}));
    EXPECT_EQ(list(file), kMasterOnly);
    // After the delete no row for bob remains, so storedPassword finds nothing and returns
    // nullopt.
    EXPECT_EQ(storedPassword(file, "bob"), std::nullopt);
    EXPECT_TRUE(holdsPassword("m", file, "master"));
}

// The tool refuses such names, but an application may have written them; a
// row must stay on one line and in its four columns.
TEST_F(GateholdToolUsers, ListShowsControlCharactersEscaped)
{
    const QString file = createTable("users.db");
    {
        // The row is written through the component itself, which bypasses the tool's checks on
        // names. The braces end `opened` before the tool reads the file.
        TUsersTableFile opened(file.toStdString(), kTablePassword);
        TTable &t = opened.Table();
        t.Insert();
        t.FieldByName("User Name").SetAsString("tab\there");
        // The explicit length 11 keeps the trailing NUL: three letters, a newline, five letters,
        // DEL and NUL. Built from the literal alone, the string would stop at the NUL and hold 10
        // bytes.
        t.FieldByName("Real Name").SetAsString(std::string("two\nlines\x7f\0", 11));
        t.Post();
    }
    // The inserted row gets UserId 2 and, with no access set, lists as 10. It sorts after "master"
    // because 't' follows 'm'. Each control byte becomes \x and two lowercase hex digits, so tab
    // shows as \x09 and NUL as \x00.
    EXPECT_EQ(list(file), "1\t0\tmaster\tMaster\n"
                          "2\t10\ttab\\x09here\ttwo\\x0alines\\x7f\\x00\n");
}

TEST_F(GateholdToolUsers, AddingATakenNameFailsAndChangesNothing)
{
    const QString file = createTable("users.db");
    ok(tp({"users", "add", file, "bob", "--real-name", "Bob", "--access", "5", "--password", "b-long-enough-pw"}));
    const QByteArray before = list(file);
    // Both the name taken by the earlier add and the master made by create are refused, and each
    // message quotes the name.
    for (const char *name : {"bob", "master"}) {
        const ToolRun run = runTool(tp({"users", "add", file, name, "--real-name", "Other",
                                        "--access", "0", "--password", "other-long-enough-pw"}));
        expectFailure(run, 1, "user '" + std::string(name) + "' already exists", name);
    }
    // The list and both passwords are unchanged, so a failed add neither replaces nor alters the
    // existing row.
    EXPECT_EQ(list(file), before);
    EXPECT_TRUE(holdsPassword("b-long-enough-pw", file, "bob"));
    EXPECT_TRUE(holdsPassword("m", file, "master"));
}

TEST_F(GateholdToolUsers, PasswordsNotGivenAreReadFromStandardInput)
{
    const QString file = path("users.db");
    // With no password options, create reads the table password from the first line and the
    // master's from the second. The third line is never used and does not make the run fail.
    ok({"create", file, "--kdf", "min", "--test-only-weak-kdf"}, "t\nfirst line\nthird line\n");
    EXPECT_TRUE(holdsPassword("first line", file, "master"));

    struct Case {
        const char *user;
        QByteArray input;
        std::string password;
    };
    // Only the newline ends a password: a missing final newline is accepted, a lone newline gives
    // the empty password, and tab and carriage return stay in the password. The explicit lengths,
    // 10 for the input and 9 for the password, differ only by that newline.
    const Case cases[] = {
        {"plain", "a secret of his\n", "a secret of his"},
        {"no-newline", "a secret of his", "a secret of his"},
        {"empty", "\n", ""},
        // Any byte but a NUL (refused: see FileSecretsTest) and the newline.
        {"bytes", QByteArray("p\xc3\xa4ss \t\rx\n", 10), std::string("p\xc3\xa4ss \t\rx", 9)},
    };
    for (const Case &c : cases) {
        QStringList args = tp({"users", "add", file, c.user});
        // An empty password is refused unless it is asked for, so only the empty case adds
        // --allow-empty-password.
        if (c.password.empty())
            args << "--allow-empty-password";
        ok(args, c.input);
        EXPECT_TRUE(holdsPassword(c.password, file, c.user)) << c.user;
    }
    // passwd reads its new password from stdin in the same way as add.
    ok(tp({"users", "passwd", file, "plain"}), "changed it again\n");
    EXPECT_TRUE(holdsPassword("changed it again", file, "plain"));
}

TEST_F(GateholdToolUsers, NoPasswordOnStandardInputIsAFailure)
{
    const QString file = createTable("users.db");
    const QByteArray before = contents(file);
    const QString other = path("other.db");
    struct Case {
        QStringList args;
        QByteArray input;
        const char *message;
    };
    // Create reads stdin in order, table password first and then the master's, so each case fails
    // one step further on. Empty input lacks the table password and a single line lacks the
    // master's. An empty first line is refused as protecting nothing, and a 256-byte line exceeds
    // the 255-byte limit by one.
    const Case cases[] = {
        // The message names the password that is missing.
        {{"create", other, "--kdf", "min", "--test-only-weak-kdf"}, "", "no password on standard input (table password for"},
        {{"create", other, "--kdf", "min", "--test-only-weak-kdf"}, "t\n",
         "no password on standard input (password for master)"},
        {{"create", other, "--kdf", "min", "--test-only-weak-kdf"}, "\nm\n", "an empty table password protects nothing"},
        {{"create", other, "--kdf", "min", "--test-only-weak-kdf"}, QByteArray(256, 't') + "\nm\n", "at most 255 bytes"},
        {tp({"users", "add", file, "bob"}), "", "no password on standard input (password for bob)"},
        {tp({"users", "passwd", file, "master"}), "", "no password on standard input"},
        {tp({"users", "add", file, "bob"}), QByteArray(256, 'x') + "\n", "at most 255 bytes"},
    };
    for (const Case &c : cases)
        expectFailure(runTool(c.args, c.input), 1, c.message, c.args.join(' ').toStdString());
    // No failing create leaves other.db behind, and the existing table keeps its bytes.
    EXPECT_FALSE(QFileInfo::exists(other));
    EXPECT_EQ(contents(file), before);
}

TEST_F(GateholdToolUsers, BadUsageExitsTwoAndChangesNothing)
{
    const QString file = createTable("users.db");
    const QByteArray before = contents(file);
    const QString fresh = path("fresh.db");
    struct Case {
        QStringList args;
        const char *message;
        const char *help; // the command whose help the message points to
    };
    // Among these cases, --access values of 11, -1, 3.5, empty and "x" all fail, so only whole
    // numbers from 0 to 10 pass. A flag written as "--legacy-cipher=yes" is refused because it
    // takes no value. The checks after both loops confirm that no case made a file or changed the
    // table.
    const Case cases[] = {
        {{"create"}, "missing argument", "create"},
        {{"create", fresh, "extra"}, "unexpected argument 'extra'", "create"},
        {{"create", fresh, "--kdf", "fast"}, "unknown --kdf 'fast'", "create"},
        {{"create", fresh, "--kdf"}, "option --kdf needs a value", "create"},
        {{"create", fresh, "--table-password", ""}, "protects nothing", "create"},
        {{"create", fresh, "--master-password", QString(256, 'x')}, "at most 255 bytes", "create"},
        {{"create", fresh, "--bogus", "1"}, "unknown option '--bogus'", "create"},
        {{"create", dir.path() + "/"}, "does not name a file", "create"},
        {{"users"}, "missing users command", "users"},
        {{"users", "frob", file}, "unknown users command 'frob'", "users"},
        {{"users", "list"}, "missing argument", "users list"},
        {{"users", "list", file, "--table-password", "a", "--table-password", "b"},
         "option --table-password given twice", "users list"},
        {{"users", "list", file, "-x"}, "unknown option '-x'", "users list"},
        {{"users", "list", file, "--table-password", "t", "--table-password-env", "T"},
         "not both", "users list"},
        {{"create", fresh, "--table-password", "t", "--table-password-env", "T"}, "not both",
         "create"},
        {{"users", "add", file}, "missing argument", "users add"},
        {{"users", "add", file, "bob", "--access", "11"}, "access level '11'", "users add"},
        {{"users", "add", file, "bob", "--access", "-1"}, "access level '-1'", "users add"},
        {{"users", "add", file, "bob", "--access", "3.5"}, "access level '3.5'", "users add"},
        {{"users", "add", file, "bob", "--access", ""}, "access level ''", "users add"},
        {{"users", "add", file, "bob", "--access=x"}, "access level 'x'", "users add"},
        {{"users", "add", file, ""}, "a user name cannot be empty", "users add"},
        {{"users", "add", file, "a\tb"}, "control characters", "users add"},
        {{"users", "add", file, "bob", "--real-name", "Bob\nBrown"}, "control characters",
         "users add"},
        {{"users", "add", file, "bob", "--password", "a-long-enough-pw", "--password", "b-long-enough-pw"}, "given twice",
         "users add"},
        {{"users", "passwd", file, "master", "--password"}, "needs a value", "users passwd"},
        {{"users", "access", file, "master"}, "missing argument", "users access"},
        {{"users", "access", file, "master", "ten"}, "access level 'ten'", "users access"},
        {{"users", "access", file, "master", "0", "1"}, "unexpected argument '1'", "users access"},
        {{"users", "delete", file}, "missing argument", "users delete"},
        {{"check"}, "missing argument", "check"},
        {{"check", file, "--password", "t"}, "unknown option '--password'", "check"},
        {{"upgrade"}, "missing argument", "upgrade"},
        {{"upgrade", file, "--kdf", "huge"}, "unknown --kdf 'huge'", "upgrade"},
        {{"create", fresh, "--legacy-cipher=yes"}, "takes no value", "create"},
    };
    for (const Case &c : cases) {
        const std::string what = c.args.join(' ').toStdString();
        // Each case goes through the fixture's usage-error check, with its message and the command
        // whose help the error points to.
        expectUsageError(runTool(c.args), c.message, c.help, what);
    }
    // Names that are not UTF-8 (Latin-1 "caf\xe9", a cut sequence), as raw
    // bytes that only a shell passes on.
    for (const char *name : {"caf\\351", "\\303"}) {
        QProcess p;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Because --password is on the command line, this sets the variable that stops the tool
        // warning about it, as runTool does by default, so stderr holds only the usage error.
        environment.insert(kNoPasswordWarning, "1");
        p.setProcessEnvironment(environment);
        // Under sh -c, the arguments after the script become $0 and $1, here the tool's path and
        // the table file. printf turns the octal escape that arg() puts into the script into the
        // name's raw bytes.
        p.start("/bin/sh", {"-c",
                            QString("exec \"$0\" users add \"$1\" \"$(printf '%1')\" --password x"
                                    " --table-password t")
                                .arg(name),
                            QStringLiteral(GATEHOLD_TOOL), file});
        // A hung run fails the test after 60 seconds instead of blocking it.
        ASSERT_TRUE(p.waitForFinished(60000));
        // The process results are packed into a ToolRun, so the same check serves here as for
        // runTool.
        expectUsageError({p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()},
                         "a user name is not UTF-8 text", "users add", name);
    }
    EXPECT_FALSE(QFileInfo::exists(fresh));
    EXPECT_EQ(contents(file), before);
}

TEST_F(GateholdToolUsers, TasksThatCannotBeDoneExitOne)
{
    const QString file = createTable("users.db");
    const QString notes = path("notes.txt");
    writeFile(notes, "Some notes, and no table.\n");
    // A sound table file, but of other rows than users.
    const QString items = path("items.db");
    // This one-column string table named "Item" has no table password and uses the cheapest cost.
    // It is sound as a table but has none of the users columns, so the tool reports the missing
    // 'User Name'.
    CreateTable(items.toStdString(), {{{"Item", ftString, 0}}, {}}, std::nullopt, TKdfLimit::Min);
    const QString missing = path("missing.db");

    struct Case {
        QStringList args;
        std::string message;
    };
    // Engine errors name the file; the tool's own messages are checked whole.
    const Case cases[] = {
        {{"users", "list", missing}, "not found"},
        {{"users", "add", missing, "bob", "--password", "b-long-enough-pw"}, "not found"},
        {{"check", missing}, "not found"},
        {{"users", "list", notes}, "notes.txt"},
        {{"users", "delete", notes, "bob"}, "notes.txt"},
        {{"users", "list", items}, "'User Name'"},
        {tp({"users", "passwd", file, "nobody", "--password", "x-long-enough-pw"}),
         "no user 'nobody' in '" + file.toStdString() + "'"},
        {tp({"users", "access", file, "nobody", "3"}),
         "no user 'nobody' in '" + file.toStdString() + "'"},
        {tp({"users", "delete", file, "nobody"}), "no user 'nobody' in '" + file.toStdString() + "'"},
        // Names match exactly.
        {tp({"users", "delete", file, "Master"}), "no user 'Master'"},
        {{"create", path("no/such/dir/users.db"), "--master-password", "m"}, "no directory"},
    };
    // The snapshot is taken after all setup, so only the failing cases are measured against it.
    const QByteArray before = contents(file);
    for (const Case &c : cases)
        expectFailure(runTool(c.args), 1, c.message, c.args.join(' ').toStdString());
    EXPECT_EQ(contents(file), before);
    // A failing command must not create a missing file, and create must not make missing
    // directories.
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_FALSE(QDir(path("no")).exists());
}

TEST_F(GateholdToolUsers, CheckTellsASoundTableFromOtherFiles)
{
    // A table without a password, as other programs may have made one.
    const QString plain = path("plain.db");
    // Passing std::nullopt writes a users table with no table password and one master row.
    CreateUsersTable(plain.toStdString(), std::nullopt, {{"master", "Master", "m", 0}},
                     TKdfLimit::Min);
    const QString secret = createTable("secret.db");
    const ToolRun open = runTool({"check", plain});
    EXPECT_EQ(open.exitCode, 1) << text(open.err);
    // This finding goes to stdout and check exits 1, keeping stderr empty, as the cases below also
    // require.
    EXPECT_EQ(open.out, (plain + ": not protected by a table password: any program opens it, and"
                                 " so does the component with any TablePassword\n")
                            .toUtf8());
    const ToolRun locked = runTool({"check", secret});
    EXPECT_EQ(locked.exitCode, 0) << text(locked.err);
    EXPECT_EQ(locked.out, (secret + ": ok, protected by a table password\n").toUtf8());

    const QString notes = path("notes.txt");
    const QString empty = path("empty.db");
    const QString truncated = path("truncated.db");
    const QString items = path("items.db");
    writeFile(notes, "Some notes, and no table.\n");
    writeFile(empty, "");
    // The truncated file is the first half of the unprotected table's bytes, a damaged copy of a
    // real table.
    ASSERT_TRUE(QFile::copy(plain, truncated));
    ASSERT_TRUE(QFile::resize(truncated, QFileInfo(plain).size() / 2));
    // This table has 'User Name' and 'Access', the latter as a blob, and lacks the other users
    // columns.
    CreateTable(items.toStdString(), {{{"User Name", ftString, 0}, {"Access", ftBlob, 0}}, {}},
                std::nullopt, TKdfLimit::Min);

    // Each problem on a line of its own, naming what it is about.
    struct Case {
        QString file;
        std::vector<std::string> problems;
    };
    // An empty expected problem matches any line, since find("") returns 0. For notes, empty and
    // truncated, only the single line, its "file: " prefix and a non-empty rest are tested. The
    // items case expects seven lines in exactly this order, with 'Real Name' named twice.
    const Case cases[] = {
        {notes, {""}},
        {empty, {""}},
        {truncated, {""}},
        {items,
         {"'Real Name'", "'Password'", "'UserId'", "'Access'", "'User Name'", "'Real Name'",
          "'Access;User Name'"}},
    };
    for (const Case &c : cases) {
        const std::string what = c.file.toStdString();
        const ToolRun run = runTool({"check", c.file});
        EXPECT_EQ(run.exitCode, 1) << what << ": " << text(run.out + run.err);
        // Problems found by check are reported, not raised as errors, so they go to stdout and
        // stderr stays empty.
        EXPECT_TRUE(run.err.isEmpty()) << what << ": " << text(run.err);
        const QList<QByteArray> lines = run.out.trimmed().split('\n');
        // A wrong line count stops the whole test, not just this case, so the loop below never
        // indexes past the lines.
        ASSERT_EQ(std::size_t(lines.size()), c.problems.size()) << what << ": " << text(run.out);
        for (std::size_t i = 0; i < c.problems.size(); ++i) {
            const std::string line = lines[qsizetype(i)].toStdString();
            EXPECT_TRUE(line.starts_with(what + ": ")) << line;
            // The line must hold more than the "file: " prefix.
            EXPECT_GT(line.size(), what.size() + 2) << line;
            EXPECT_NE(line.find(c.problems[i]), std::string::npos) << line;
        }
    }
}

// A row that another program damaged is listed as far as it can be, and
// named; check names it too.
TEST_F(GateholdToolUsers, DamagedRowsAreListedFlaggedAndChecked)
{
    const QString file = createTable("users.db");
    ok(tp({"users", "add", file, "amy", "--access", "3", "--password", "a-long-enough-pw"}));
    ok(tp({"users", "add", file, "bob", "--access", "5", "--password", "b-long-enough-pw"}));
    // Both damages are written without the tool: amy's name becomes NULL through the test helper,
    // and SQL on the table named data sets bob's access to -5, outside 0 to 10.
    testing::WriteNull(file.toStdString(), "User Name", "TEXT", "\"User Name\" = 'amy'");
    testing::RawConnection(file.toStdString())
        .exec("UPDATE data SET \"Access\" = -5 WHERE \"User Name\" = 'bob'");

    const ToolRun listed = runTool(tp({"users", "list", file}));
    EXPECT_EQ(listed.exitCode, 1);
    // List still prints every row but exits 1. The NULL name shows as an empty field and sorts
    // first, and -5 is shown as stored.
    EXPECT_EQ(listed.out, "2\t3\t\t\n"
                          "3\t-5\tbob\t\n"
                          "1\t0\tmaster\tMaster\n");
    // Each damaged row gets one line on stderr, naming its UserId, in the order the rows are
    // listed.
    EXPECT_EQ(listed.err, "gatehold: the row of UserId 2 is damaged: 'User Name' is empty (NULL)\n"
                          "gatehold: the row of UserId 3 is damaged: 'Access' is outside 0 to 10\n");

    const ToolRun checked = runTool({"check", file});
    EXPECT_EQ(checked.exitCode, 1);
    // check names the same rows by number on stdout, and its message also gives the stored value
    // -5.
    EXPECT_EQ(checked.out, (file + ": row 2: 'User Name' is empty (NULL)\n" + file
                            + ": row 3: 'Access' is outside 0 to 10: -5\n")
                               .toUtf8());
}

// A table that check calls damaged (its unique index on the names dropped,
// so that a name could be added twice) is refused by every command, which
// names it and the damage, and changes nothing.
TEST_F(GateholdToolUsers, ADamagedTableIsRefusedByEveryCommand)
{
    const QString file = createTable("users.db");
    ok(tp({"users", "add", file, "amy", "--password", "a-long-enough-pw"}));
    // Dropping the index leaves every row intact, yet check then calls the table damaged.
    testing::RawConnection(file.toStdString()).exec("DROP INDEX data_index_1");
    const QByteArray before = contents(file);
    // Every command, including read-only ones such as list and audit, must refuse before acting.
    const QStringList commands[] = {
        {"users", "list", file},
        {"users", "add", file, "amy", "--password", "b-long-enough-pw"},
        {"users", "passwd", file, "amy", "--password", "c-long-enough-pw"},
        {"users", "access", file, "amy", "3"},
        {"users", "delete", file, "amy"},
        {"users", "unlock", file, "amy"},
        {"upgrade", file, "--kdf", "min", "--test-only-weak-kdf"},
        {"set", file, "--audit", "on"},
        {"audit", file},
    };
    for (const QStringList &words : commands) {
        const ToolRun run = runTool(tp(words));
        // Whatever the command, the message quotes the file's path and says it is damaged.
        expectFailure(run, 1, "'" + file.toStdString() + "' is damaged: ",
                      words.join(' ').toStdString());
    }
    EXPECT_EQ(contents(file), before);
}

// Writers wait for each other, and a check beside them waits too, instead of
// failing with "database is locked".
TEST_F(GateholdToolUsers, ParallelWritersAndChecksAllSucceed)
{
    const QString file = createTable("users.db");
    std::vector<std::unique_ptr<QProcess>> runs;
    // Of the 12 processes, those with i % 4 == 3 (3, 7 and 11) run check. The other nine each add
    // a distinct user.
    for (int i = 0; i < 12; ++i) {
        auto run = std::make_unique<QProcess>();
        const QStringList args = i % 4 == 3 ? QStringList{"check", file}
                                            : tp({"users", "add", file, QString("user%1").arg(i),
                                                  "--password", "p-long-enough-pw"});
        // Every process is started before any is waited on, so all of them overlap on the one
        // file.
        run->start(QStringLiteral(GATEHOLD_TOOL), args);
        runs.push_back(std::move(run));
    }
    for (const auto &run : runs) {
        ASSERT_TRUE(run->waitForFinished(60000));
        EXPECT_EQ(run->exitCode(), 0) << run->arguments().join(' ').toStdString() << ": "
                                      << run->readAllStandardError().toStdString();
    }
    // The list has one line per row: the master plus the nine added users.
    EXPECT_EQ(list(file).count('\n'), 1 + 9);
}

// A create killed at any moment leaves either no table or a whole one that
// holds its master, never a file that blocks the next create.
TEST_F(GateholdToolUsers, AKilledCreateLeavesNoTableOrAWholeOne)
{
    // The count of whole tables is only reported on failure; the test passes however many killed
    // creates had finished.
    int whole = 0;
    for (int i = 0; i < 24; ++i) {
        const QString file = path(QString("killed%1.db").arg(i));
        QProcess run;
        run.start(QStringLiteral(GATEHOLD_TOOL), tp({"create", file, "--kdf", "min", "--test-only-weak-kdf", "--master-password", "m"}));
        ASSERT_TRUE(run.waitForStarted());
        // The delay grows by 1.5 ms each round, from 0 in the first round to 34.5 ms in the last,
        // so the kills land at many points of a create, from its start to after it may have ended.
        QThread::usleep(std::uint64_t(i) * 1500);
        run.kill();
        run.waitForFinished();
        // A missing file means the kill came before the table appeared. A fresh create must then
        // succeed, showing that nothing left behind blocks it, and each round still leaves one
        // visible file.
        if (!QFileInfo::exists(file)) {
            ok(tp({"create", file, "--kdf", "min", "--test-only-weak-kdf", "--master-password", "m"}));
            continue;
        }
        // A visible file must be whole: check passes and the list holds only the master.
        ++whole;
        EXPECT_EQ(runTool({"check", file}).exitCode, 0) << file.toStdString();
        EXPECT_EQ(list(file), kMasterOnly) << file.toStdString();
    }
    // Every file in sight is a whole table (what a kill leaves is hidden).
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 24) << whole << " finished";
}

TEST_F(GateholdToolUsers, HelpDescribesEachCommandAndDoesNothingElse)
{
    const QString file = path("users.db");
    struct Case {
        QStringList args;
        std::vector<const char *> shows;
    };
    // Each case lists substrings that its help must contain. The add case with --access 99 shows
    // that --help wins over a value that would otherwise be a usage error.
    const Case cases[] = {
        {{"--help"},
         {"create FILE|URI", "users add FILE|URI NAME", "users delete", "check FILE|URI",
          "copy SOURCE DEST"}},
        {{"create", file, "--help"},
         {"gatehold create FILE|URI", "--master-password", "--kdf", "--allow-empty-password",
          "is a directory", "--table NAME", "postgresql://", "never asks"}},
        {{"users", "--help"},
         {"gatehold users", "list FILE|URI", "passwd FILE|URI NAME", "access", "postgresql://"}},
        {{"users", "add", "-h"},
         {"gatehold users add FILE|URI NAME", "--real-name", "--access N",
          "--allow-empty-password", "--table NAME"}},
        {{"users", "add", file, "bob", "--access", "99", "--help"}, {"gatehold users add FILE"}},
        {{"users", "passwd", "--help"},
         {"gatehold users passwd", "--password TEXT", "--allow-empty-password"}},
        {{"users", "access", "--help"}, {"LEVEL", "--table-password", "--force", "level 0"}},
        {{"users", "delete", "--help"},
         {"gatehold users delete FILE|URI NAME", "--force", "level 0"}},
        {{"check", "-h"}, {"gatehold check FILE|URI", "Needs no password", "--table NAME"}},
        {{"copy", "--help"},
         {"gatehold copy SOURCE DEST", "--from-table NAME", "--to-table NAME",
          "--table-password-env", "never overwritten", "postgresql://"}},
    };
    for (const Case &c : cases) {
        const std::string what = c.args.join(' ').toStdString();
        const ToolRun run = runTool(c.args);
        EXPECT_EQ(run.exitCode, 0) << what << ": " << text(run.err);
        EXPECT_TRUE(run.err.isEmpty()) << what << ": " << text(run.err);
        for (const char *shown : c.shows)
            EXPECT_TRUE(run.out.contains(shown)) << what << " lacks " << shown << ":\n"
                                                 << text(run.out);
    }
    // None of the help runs created the file, not even the one that names it.
    EXPECT_FALSE(QFileInfo::exists(file));
}

// Passwords typed on a terminal: never shown, asked twice when they are new.
TEST_F(GateholdToolUsers, PasswordsAreTypedOnATerminalWithoutEcho)
{
    const QString file = path("users.db");
    // The table password is on the command line, so only the master's password is asked for, twice
    // because it is new.
    auto run = test::runToolOnTerminal(
        {"create", file, "--kdf", "min", "--test-only-weak-kdf", "--table-password", "t"},
        {{"Password for master: ", "typed-secret\n"}, {"Again: ", "typed-secret\n"}});
    EXPECT_EQ(run.exitCode, 0) << text(run.err);
    // The echo holds one newline per typed line and none of the typed secret.
    EXPECT_EQ(run.echoed.count('\n'), 2) << text(run.echoed);
    EXPECT_FALSE(run.echoed.contains("secret")) << text(run.echoed);
    EXPECT_TRUE(holdsPassword("typed-secret", file, "master", "t"));

    // A protected table asks for its password once, then the new user's twice.
    run = test::runToolOnTerminal({"users", "add", file, "bob"},
                                  {{"Table password for " + file.toUtf8() + ": ", "t\n"},
                                   {"Password for bob: ", "tea-for-bob-secret\n"},
                                   {"Again: ", "tea-for-bob-secret\n"}});
    EXPECT_EQ(run.exitCode, 0) << text(run.err);
    EXPECT_EQ(run.echoed.count('\n'), 3) << text(run.echoed);
    EXPECT_FALSE(run.echoed.contains("secret")) << text(run.echoed);
    EXPECT_TRUE(holdsPassword("tea-for-bob-secret", file, "bob", "t"));
}

TEST_F(GateholdToolUsers, PasswordsTypedDifferentlyAreRefused)
{
    const QString created = path("created.db");
    // On a terminal the prompts share stderr with the message.
    const QByteArray refused = "Again: gatehold: the passwords do not match\n";
    // A mismatch on the table password ends the create before the master's password is asked for,
    // and leaves no file.
    auto run = test::runToolOnTerminal(
        {"create", created, "--kdf", "min", "--test-only-weak-kdf"},
        {{"Table password for " + created.toUtf8() + ": ", "one\n"}, {"Again: ", "two\n"}});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.endsWith(refused)) << text(run.err);
    EXPECT_FALSE(QFileInfo::exists(created));
    // Here the table password matches but the master's does not, and the create again leaves no
    // file.
    run = test::runToolOnTerminal({"create", created, "--kdf", "min", "--test-only-weak-kdf"},
                                  {{"Table password for " + created.toUtf8() + ": ", "t\n"},
                                   {"Again: ", "t\n"},
                                   {"Password for master: ", "one\n"},
                                   {"Again: ", "two\n"}});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.endsWith(refused)) << text(run.err);
    EXPECT_FALSE(QFileInfo::exists(created));

    const QString file = createTable("users.db");
    // passwd fails the same way on an existing table and keeps the master password "m".
    run = test::runToolOnTerminal({"users", "passwd", file, "master"},
                                  {{"Table password for " + file.toUtf8() + ": ", "t\n"},
                                   {"New password for master: ", "one\n"},
                                   {"Again: ", "two\n"}});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.endsWith(refused)) << text(run.err);
    EXPECT_TRUE(holdsPassword("m", file, "master"));
}

} // namespace
} // namespace gatehold
