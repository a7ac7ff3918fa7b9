// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "ToolProcess.h"

#include <PasswordCipher.h>

#include <QProcess>

#include <gtest/gtest.h>

namespace gatehold {
namespace {

using test::runTool;

TEST(GateholdTool, CipherEncryptPrintsTheStoredFormInHex)
{
    const auto run = runTool({"cipher", "encrypt", "master"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "e3fbd4c7a5be\n");
    EXPECT_TRUE(run.err.isEmpty());
}

TEST(GateholdTool, CipherDecryptPrintsThePlainBytes)
{
    for (const char *hex : {"e3fbd4c7a5be", "E3FBD4C7A5BE"}) {
        const auto run = runTool({"cipher", "decrypt", hex});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, "master\n");
    }
    // A plain text with a zero byte comes out whole.
    const std::string plain("a\0b", 3);
    const QString stored = QString::fromLatin1(QByteArray::fromStdString(EncryptPassword(plain)).toHex());
    const auto run = runTool({"cipher", "decrypt", stored});
    EXPECT_EQ(run.out, QByteArray("a\0b\n", 4));
}

TEST(GateholdTool, AnyTextCanBeEnciphered)
{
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
    };
    for (const Case &c : cases) {
        const auto run = runTool(c.args);
        const std::string err = run.err.toStdString();
        EXPECT_EQ(run.exitCode, 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(err.starts_with("gatehold: ")) << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_EQ(run.err.count('\n'), 1) << err;
        EXPECT_TRUE(run.out.isEmpty());
    }
}

TEST(GateholdTool, OutputThatCannotBeWrittenIsAFailure)
{
    QProcess p;
    p.setStandardOutputFile("/dev/full");
    p.start(QStringLiteral(GATEHOLD_TOOL), {"cipher", "encrypt", "master"});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(p.readAllStandardError().startsWith("gatehold: cannot write"));
}

} // namespace
} // namespace gatehold
