// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// What the tests of the tool's table commands share: a temporary directory
// with users tables made by the tool itself, and how a run must look.

#include "ToolProcess.h"

#include <PasswordCipher.h>
#include <Table.h>
#include <TableFile.h>
#include <UsersTable.h>
#include <UsersTableFile.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>

namespace gatehold::test {

inline constexpr char kMasterOnly[] = "1\t0\tmaster\tMaster\n";

inline std::string text(const QByteArray &bytes)
{
    return bytes.toStdString();
}

inline QByteArray contents(const QString &file)
{
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
    return f.readAll();
}

inline void writeFile(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << file.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

inline constexpr char kTablePassword[] = "t";

// The stored password of a user, read through the library as the component
// reads it; nullopt when there is no such user.
inline std::optional<std::string> storedPassword(const QString &file, const std::string &user,
                                                 const std::optional<std::string> &tablePassword =
                                                     kTablePassword)
{
    TUsersTableFile opened(file.toStdString(), tablePassword);
    if (!opened.Users().FindUser(user))
        return std::nullopt;
    return opened.Table().FieldByName("Password").AsString();
}

// Whether the user's row holds `plain` in the form its table stores:
// a hash that the cipher cannot turn back, or the cipher's form; and
// whether it logs in with `plain` and not with another password.
inline ::testing::AssertionResult holdsPasswordIn(const std::string &plain,
                                                  const TTableLocation &table,
                                                  const std::string &user,
                                                  const std::optional<std::string> &tablePassword =
                                                      kTablePassword)
{
    TUsersTableFile opened(table, tablePassword);
    const TUsersTable users = opened.Users();
    if (!users.FindUser(user))
        return ::testing::AssertionFailure() << "no user " << user;
    const std::string stored = opened.Table().FieldByName(UsersField::Password).AsString();
    if (users.Storage().Hashed) {
        if (!IsPasswordHash(stored) || DecryptPassword(stored) == plain)
            return ::testing::AssertionFailure() << user << " holds no hash in a hashed table";
    } else if (stored != EncryptPassword(plain)) {
        return ::testing::AssertionFailure() << user << " holds another cipher form";
    }
    if (!users.PasswordMatches(plain) || users.PasswordMatches(plain + "x"))
        return ::testing::AssertionFailure() << user << " does not log in with that password";
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult holdsPassword(const std::string &plain, const QString &file,
                                                const std::string &user,
                                                const std::optional<std::string> &tablePassword =
                                                    kTablePassword)
{
    return holdsPasswordIn(plain, TableFileLocation(file.toStdString()), user, tablePassword);
}

// The words of a command on a table protected by kTablePassword.
inline QStringList tp(QStringList args)
{
    return args << "--table-password" << kTablePassword;
}

class GateholdToolUsers : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path(const QString &name) const { return dir.filePath(name); }

    // A users table whose master password is "m", protected by
    // kTablePassword unless `extra` gives another.
    QString createTable(const QString &name, const QStringList &extra = {})
    {
        const QString file = path(name);
        const QStringList protection =
            extra.contains("--table-password") ? QStringList{} : QStringList{"--table-password", kTablePassword};
        const ToolRun run = runTool(QStringList{"create", file, "--kdf", "min", "--test-only-weak-kdf", "--master-password",
                                                "m"} + protection + extra);
        EXPECT_EQ(run.exitCode, 0) << text(run.err);
        EXPECT_TRUE(run.out.isEmpty() && run.err.isEmpty()) << text(run.out + run.err);
        return file;
    }

    // The list of a table protected by kTablePassword, unless `extra` gives
    // another password.
    QByteArray list(const QString &file, const QStringList &extra = {})
    {
        const QStringList words = QStringList{"users", "list", file} + extra;
        const ToolRun run = runTool(extra.isEmpty() ? tp(words) : words);
        EXPECT_EQ(run.exitCode, 0) << text(run.err);
        return run.out;
    }

    // Runs a command that must succeed quietly.
    void ok(const QStringList &args, const QByteArray &input = {}, const ToolOptions &options = {})
    {
        const ToolRun run = runTool(args, input, options);
        EXPECT_EQ(run.exitCode, 0) << args.join(' ').toStdString() << ": " << text(run.err);
        EXPECT_TRUE(run.out.isEmpty() && run.err.isEmpty()) << text(run.out + run.err);
    }

    QTemporaryDir dir;
};

// What a failing run must look like: its exit code and one line on stderr
// that holds `message`, nothing on stdout.
inline void expectFailure(const ToolRun &run, int exitCode, const std::string &message,
                          const std::string &what)
{
    EXPECT_EQ(run.exitCode, exitCode) << what << ": " << text(run.err);
    EXPECT_TRUE(run.err.startsWith("gatehold: ")) << what << ": " << text(run.err);
    EXPECT_NE(text(run.err).find(message), std::string::npos) << what << ": " << text(run.err);
    EXPECT_EQ(run.err.count('\n'), 1) << what << ": " << text(run.err);
    EXPECT_TRUE(run.out.isEmpty()) << what << ": " << text(run.out);
}

// One command of a session with the tool: its words, what it reads on
// standard input, its exit code, and all of stdout when it succeeds, else
// what the one line on stderr holds.
struct ToolStep {
    QStringList args;
    QByteArray input;
    int exitCode;
    std::string output;
};

// Runs the steps in order, each checked as it ends.
inline void runSteps(std::span<const ToolStep> steps)
{
    for (const ToolStep &step : steps) {
        const std::string what = step.args.join(' ').toStdString();
        const ToolRun run = runTool(step.args, step.input);
        if (step.exitCode != 0) {
            expectFailure(run, step.exitCode, step.output, what);
            continue;
        }
        EXPECT_EQ(run.exitCode, 0) << what << ": " << text(run.err);
        EXPECT_EQ(text(run.out), step.output) << what;
        EXPECT_TRUE(run.err.isEmpty()) << what << ": " << text(run.err);
    }
}

// A usage error: exit code 2, and the message points to the help of the
// command `help` ("users add", "copy").
inline void expectUsageError(const ToolRun &run, const std::string &message,
                             const std::string &help, const std::string &what)
{
    expectFailure(run, 2, message, what);
    EXPECT_NE(text(run.err).find("(see gatehold " + help + " --help)"), std::string::npos)
        << what << ": " << text(run.err);
}

} // namespace gatehold::test
