// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "ToolProcess.h"

#include <PasswordCipher.h>

#include <gatehold/Version.h>

#include <QProcess>

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

namespace gatehold {
namespace {

using test::runTool;

// Runs the tool as a child process through runTool and compares its standard output byte for byte
// with a fixed known answer, so any change in what EncryptPassword stores shows up here as a
// mismatch.
TEST(GateholdTool, CipherEncryptPrintsTheStoredFormInHex)
{
    const auto run = runTool({"cipher", "encrypt", "master"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "e3fbd4c7a5be\n");
    EXPECT_TRUE(run.err.isEmpty());
}

TEST(GateholdTool, CipherDecryptPrintsThePlainBytes)
{
    // The same digits in both letter cases decrypt alike, so the tool's hex reader must accept
    // upper- and lower-case digits.
    for (const char *hex : {"e3fbd4c7a5be", "E3FBD4C7A5BE"}) {
        const auto run = runTool({"cipher", "decrypt", hex});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, "master\n");
    }
    // A plain text with a zero byte comes out whole.
    const std::string plain("a\0b", 3);
    // The stored form comes from the library's own EncryptPassword rather than a literal, so this
    // case follows whatever the library stores; QByteArray::toHex gives lower-case digits.
    const QString stored = QString::fromLatin1(QByteArray::fromStdString(EncryptPassword(plain)).toHex());
    const auto run = runTool({"cipher", "decrypt", stored});
    // The expected four bytes hold the zero and the newline; a tool that handled the plain text as
    // a C string would print only "a" and the newline.
    EXPECT_EQ(run.out, QByteArray("a\0b\n", 4));
}

TEST(GateholdTool, AnyTextCanBeEnciphered)
{
    // An empty text is valid in both directions, and each prints only the terminating newline.
    EXPECT_EQ(runTool({"cipher", "encrypt", ""}).out, "\n");
    EXPECT_EQ(runTool({"cipher", "decrypt", ""}).out, "\n");
    // After "--" an option-like text is a text.
    const auto run = runTool({"cipher", "encrypt", "--", "-h"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const std::string expected = EncryptPassword("-h");
    EXPECT_EQ(run.out, QByteArray::fromStdString(expected).toHex() + "\n");
}

TEST(GateholdTool, HelpIsAvailableEverywhere)
{
    for (const QStringList &args : {QStringList{"--help"}, QStringList{"-h"},
                                    QStringList{"cipher", "--help"}}) {
        const auto run = runTool(args);
        EXPECT_EQ(run.exitCode, 0) << args.join(' ').toStdString();
        EXPECT_TRUE(run.out.contains("cipher")) << run.out.toStdString();
        EXPECT_TRUE(run.err.isEmpty());
    }
}

TEST(GateholdTool, BadUsageExitsTwoWithOneLineNamingTheFault)
{
    struct Case {
        QStringList args;
        const char *message;
    };
    // "rot13" reports the bad direction both with and without a text, so the direction is checked
    // before the count of arguments; "--version users" shows that --version takes no argument.
    const Case cases[] = {
        {{}, "missing command"},
        {{"frobnicate"}, "unknown command 'frobnicate'"},
        {{"cipher"}, "missing argument"},
        {{"cipher", "encrypt"}, "missing argument"},
        {{"cipher", "encrypt", "a", "b"}, "unexpected argument 'b'"},
        {{"cipher", "rot13", "a"}, "unknown cipher direction 'rot13'"},
        {{"cipher", "rot13"}, "unknown cipher direction 'rot13'"},
        {{"cipher", "decrypt", "abc"}, "odd number of digits"},
        {{"cipher", "decrypt", "zz"}, "bad digit at position 1"},
        {{"--version", "users"}, "unexpected argument 'users'"},
    };
    for (const Case &c : cases) {
        const auto run = runTool(c.args);
        const std::string err = run.err.toStdString();
        EXPECT_EQ(run.exitCode, 2) << c.args.join(' ').toStdString();
        // Every usage error has the same shape: exit code 2, one line on standard error beginning
        // "gatehold: ", and nothing on standard output.
        EXPECT_TRUE(err.starts_with("gatehold: ")) << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_EQ(run.err.count('\n'), 1) << err;
        EXPECT_TRUE(run.out.isEmpty());
    }
}

TEST(GateholdTool, OutputThatCannotBeWrittenIsAFailure)
{
    // A full disk, and a pipe whose reader has gone (`gatehold ... | head -0`):
    // a clear message and exit code 1, not a death by SIGPIPE.
    struct Sink {
        bool closedPipe;
        std::string message;
    };
    const Sink sinks[] = {
        {false, "gatehold: cannot write the output\n"},
        {true, "gatehold: cannot write the output: nothing reads it any more (a closed pipe)\n"},
    };
    for (const Sink &sink : sinks)
        for (const QStringList &args : {QStringList{"cipher", "encrypt", "master"},
                                        QStringList{"--version"}}) {
            QProcess p;
            if (sink.closedPipe)
                p.setChildProcessModifier([] {
                    int ends[2];
                    // If pipe or dup2 fails, the child leaves before exec, and the exit-code check
                    // below fails instead of the tool running with the wrong standard output.
                    if (::pipe(ends) != 0 || ::dup2(ends[1], STDOUT_FILENO) < 0)
                        ::_exit(126);
                    ::close(ends[0]);
                    ::close(ends[1]);
                });
            else
                p.setStandardOutputFile("/dev/full");
            p.start(QStringLiteral(GATEHOLD_TOOL), args);
            ASSERT_TRUE(p.waitForFinished(60000));
            // NormalExit rules out a death by a signal such as SIGPIPE; the tool itself must turn
            // the failed write into exit code 1.
            EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << args.join(' ').toStdString();
            EXPECT_EQ(p.exitCode(), 1) << args.join(' ').toStdString();
            EXPECT_EQ(p.readAllStandardError().toStdString(), sink.message)
                << args.join(' ').toStdString();
        }
}

// The tool says the version of the library it runs with, which is the one the
// header of this build names; the header's forms of it agree with each other.
TEST(GateholdTool, VersionIsTheLibrarysAndIsListedInTheHelp)
{
    const auto run = runTool({"--version"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.toStdString(), std::string("gatehold ") + VersionString() + "\n");
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();

    EXPECT_STREQ(VersionString(), GATEHOLD_VERSION_STRING);
    // The three number macros joined with dots must spell GATEHOLD_VERSION_STRING exactly.
    EXPECT_EQ(std::to_string(GATEHOLD_VERSION_MAJOR) + '.' + std::to_string(GATEHOLD_VERSION_MINOR) +
                  '.' + std::to_string(GATEHOLD_VERSION_PATCH),
              GATEHOLD_VERSION_STRING);
    // The packed form gives each part its own byte: version 1.2.3 gives 0x10000 + 0x200 + 3 =
    // 0x010203, the value that GATEHOLD_VERSION_CHECK(1, 2, 3) must also yield.
    EXPECT_EQ(GATEHOLD_VERSION, GATEHOLD_VERSION_MAJOR * 0x10000 + GATEHOLD_VERSION_MINOR * 0x100 +
                                    GATEHOLD_VERSION_PATCH);
    EXPECT_EQ(GATEHOLD_VERSION_CHECK(1, 2, 3), 0x010203);

    const auto help = runTool({"--help"});
    // The leading newline and two spaces require --version to appear as an option line of the
    // help, not merely somewhere in its text.
    EXPECT_TRUE(help.out.contains("\n  --version ")) << help.out.toStdString();
}

} // namespace
} // namespace gatehold
