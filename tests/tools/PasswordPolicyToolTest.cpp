// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// The password policy through the tool, as real processes, on each kind of
// users table: every password of the table of cases against users add and
// users passwd, set --password-policy and what check shows of it, and
// server init.

#include "PasswordCases.h"
#include "TableKinds.h"
#include "SecuredServer.h"
#include "ToolFixture.h"

#include <DBErrors.h>
#include <ServerUri.h>
#include <ServerSecured.h>
#include <SharedPgServer.h>

namespace gatehold {
namespace {

using namespace test;
using testing::CanConnect;
using testing::Kind;
using testing::KindName;
using testing::kLongPolicy;
using testing::kPolicyRealName;
using testing::kPolicyUser;
using testing::PasswordCase;
using testing::PasswordCases;
using testing::RawSession;
using testing::SecuredUsers;
using testing::SharedPgServer;

// Server persons for the server-secured kind: commands run as master with "Master-pw1", and amy
// sits at level 3.
const std::vector<TServerPerson> kStaff = {
    {"master", "Master", "Master-pw1", 0, 0},
    {"amy", "Pond, Amy", "Amy-pw-3", 0, 3},
};

// Shorthand that turns a std::string into a QString for building the tool's arguments.
QString q(const std::string &text)
{
    return QString::fromStdString(text);
}

// Each test runs once per table kind; table_ holds the words that name the table in a command, and
// staff_ is set only for the server-secured kind.
class PolicyTool : public GateholdToolUsers, public ::testing::WithParamInterface<Kind> {
protected:
    void SetUp() override
    {
        GateholdToolUsers::SetUp();
        // A file kind leaves table_ as the path alone; the server kinds leave the URI, "--table"
        // and the table name, the layout that table_[0] and table_[2] are later read by.
        switch (GetParam()) {
        case Kind::File:
            table_ = {createTable("users.db")};
            break;
        case Kind::SharedLogin: {
            const std::string uri = SharedPgServer().CreateDatabase();
            table_ = {q(uri), "--table", "users"};
            // The shared-login table is made by the tool's own create, using the weakest KDF so
            // the many runs stay short.
            ok(tp({"create", q(uri), "--table", "users", "--kdf", "min", "--test-only-weak-kdf",
                   "--master-password", "m", "--shared-login"}));
            break;
        }
        case Kind::ServerSecured:
            // The server-secured commands log in as master through the URI, so they run with level
            // 0's rights and need no table password.
            staff_ = std::make_unique<SecuredUsers>(kStaff);
            table_ = {q(staff_->UriAs("master", "Master-pw1")), "--table", "staff"};
            break;
        }
    }

    // The words of a command on the table, `rest` after them.
    QStringList on(QStringList command, const QStringList &rest = {}) const
    {
        command << table_ << rest;
        // Server-secured commands are passed on unchanged; the other kinds go through tp.
        return GetParam() == Kind::ServerSecured ? command : tp(command);
    }

    // Whether `user` logs in with `password`, as the component would try.
    bool logsIn(const std::string &user, const std::string &password) const
    {
        // On the server-secured kind, a successful connection is the proof of the password; the
        // other kinds ask holdsPasswordIn whether the stored row holds it.
        if (GetParam() == Kind::ServerSecured)
            return CanConnect(staff_->UriAs(user, password));
        const TTableLocation location =
            GetParam() == Kind::File ? TableFileLocation(table_[0].toStdString())
                                     : TTableLocation{table_[0].toStdString(), "users"};
        return bool(holdsPasswordIn(password, location, user));
    }

    // A run that the policy (or the tool's own bound on a password's bytes,
    // for the longest) refused, saying why.
    void expectRefused(const ToolRun &run, const PasswordCase &c, TPasswordProblem problem,
                       const TPasswordPolicy &policy, const std::string &what)
    {
        // A password over kMaxPasswordBytes never reaches the policy: the tool refuses it as a
        // usage error with exit code 2 and its own message.
        if (c.password.size() > kMaxPasswordBytes) {
            expectFailure(run, 2, "--password: a password is at most 255 bytes", what);
            return;
        }
        // The expected line is built from the policy's own Text and PasswordProblemText, so it
        // follows those functions rather than fixed wording.
        expectFailure(run, 1,
                      "the password for " + kPolicyUser
                          + " is refused by the table's password policy (" + policy.Text()
                          + "): " + PasswordProblemText(problem, policy),
                      what);
    }

    // Every case of the table through users add and users passwd, under the
    // table's policy as `expected` says.
    void tryEveryCase(TPasswordProblem PasswordCase::*expected, const TPasswordPolicy &policy)
    {
        // expected selects which column of the cases gives the answer, for example
        // &PasswordCase::byDefault for the default policy or byLong for kLongPolicy.
        for (const PasswordCase &c : PasswordCases()) {
            const std::string what = c.what;
            const QString password = QString::fromStdString(c.password);
            const ToolRun added =
                runTool(on({"users", "add"}, {q(kPolicyUser), "--real-name", q(kPolicyRealName),
                                              "--access", "4", "--password", password}));
            // An accepted password must work for add and for passwd alike; passing through
            // "Start-again-7" makes the second passwd a real change back.
            if (c.*expected == TPasswordProblem::None) {
                EXPECT_EQ(added.exitCode, 0) << what << ": " << text(added.err);
                EXPECT_TRUE(logsIn(kPolicyUser, c.password)) << what;
                // The new password of one who is there already, with the
                // same answer.
                ok(on({"users", "passwd"}, {q(kPolicyUser), "--password", "Start-again-7"}));
                ok(on({"users", "passwd"}, {q(kPolicyUser), "--password", password}));
                EXPECT_TRUE(logsIn(kPolicyUser, c.password)) << what;
                // Deleting the user returns the table to its starting people, so every case begins
                // with kPolicyUser absent.
                ok(on({"users", "delete"}, {q(kPolicyUser)}));
                continue;
            }
            expectRefused(added, c, c.*expected, policy, what + " (add)");
            // A refused add must leave no row behind, which the user list shows.
            EXPECT_EQ(text(listed()).find(kPolicyUser), std::string::npos) << what;
            // The user is then added with an accepted password so that passwd is tried on someone
            // who exists; after the refusal the earlier password must still log in.
            ok(on({"users", "add"}, {q(kPolicyUser), "--real-name", q(kPolicyRealName),
                                     "--password", "Start-again-7"}));
            const ToolRun changed =
                runTool(on({"users", "passwd"}, {q(kPolicyUser), "--password", password}));
            expectRefused(changed, c, c.*expected, policy, what + " (passwd)");
            EXPECT_TRUE(logsIn(kPolicyUser, "Start-again-7")) << what;
            ok(on({"users", "delete"}, {q(kPolicyUser)}));
        }
    }

    // The standard output of users list, which is expected to succeed.
    QByteArray listed()
    {
        const ToolRun run = runTool(on({"users", "list"}));
        EXPECT_EQ(run.exitCode, 0) << text(run.err);
        return run.out;
    }

    QStringList table_;
    std::unique_ptr<SecuredUsers> staff_;
};

TEST_P(PolicyTool, EveryPasswordOfTheTableGetsItsAnswerUnderTheDefaultPolicy)
{
    tryEveryCase(&PasswordCase::byDefault, TPasswordPolicy{});
}

TEST_P(PolicyTool, SetChangesThePolicyAndCheckShowsIt)
{
    // min=4 is below the least the tool allows, so it is a usage error that quotes the text given.
    const ToolRun wrong = runTool(on({"set"}, {"--password-policy", "min=4"}));
    expectUsageError(wrong, "--password-policy 'min=4' is not min=N,max=M", "set",
                     "a policy below the least");
    const ToolRun set = runTool(on({"set"}, {"--password-policy", "max=255"}));
    EXPECT_EQ(set.exitCode, 0) << text(set.err);
    // Only max was given, yet the output shows min=8, so the parts left out keep their default
    // values.
    EXPECT_NE(text(set.out).find("password-policy min=8,max=255"), std::string::npos)
        << text(set.out);
    const ToolRun check = runTool(on({"check"}));
    EXPECT_EQ(check.exitCode, 0) << text(check.err);
    EXPECT_NE(text(check.out).find(": password policy min=8,max=255 for new passwords"),
              std::string::npos)
        << text(check.out);
    tryEveryCase(&PasswordCase::byLong, kLongPolicy);
    // Back to the default, which check names as such.
    EXPECT_EQ(runTool(on({"set"}, {"--password-policy", "default"})).exitCode, 0);
    EXPECT_NE(text(runTool(on({"check"})).out).find(": password policy min=8,max=128 (the default)"),
              std::string::npos);
}

TEST_P(PolicyTool, SetTurnsExpiryOnAndOffAndRefusesBadAgesSayingWhy)
{
    // The age must be a whole number of days from 0 to 9999, and warn may not exceed age; each bad
    // form has its own message.
    const struct {
        const char *policy, *said;
    } bad[] = {
        {"age=-1", "age=-1: the age is a number of days, 0 to 9999"},
        {"age=x", "age=x: the age is a number of days"},
        {"min=8,age=10,warn=11", "warn=11 is above age=10"},
        {"age=10000", "age=10000: the age is a number of days, 0 to 9999"},
    };
    for (const auto &c : bad) {
        SCOPED_TRACE(c.policy);
        expectUsageError(runTool(on({"set"}, {"--password-policy", c.policy})), c.said, "set",
                         "a bad age or warning");
    }
    // Before any age is set, check prints no expiry line at all.
    EXPECT_EQ(text(runTool(on({"check"})).out).find("expires"), std::string::npos)
        << "expiry is off by default";

    // With max left out, the policy is filled to max=128 and kept with its age and warning.
    const ToolRun set = runTool(on({"set"}, {"--password-policy", "min=8,age=90,warn=14"}));
    EXPECT_EQ(set.exitCode, 0) << text(set.err);
    EXPECT_NE(text(set.out).find("password-policy min=8,max=128,age=90,warn=14"),
              std::string::npos)
        << text(set.out);
    const ToolRun check = runTool(on({"check"}));
    EXPECT_EQ(check.exitCode, 0) << text(check.err);
    EXPECT_NE(text(check.out).find(": password policy min=8,max=128,age=90,warn=14 for new"
                                   " passwords"),
              std::string::npos)
        << text(check.out);
    EXPECT_NE(text(check.out).find(": each password expires 90 days after it was set (counted"
                                   " from when expiry was turned on for older ones), warned"
                                   " about 14 days ahead"),
              std::string::npos)
        << text(check.out);
    // The table keeps it for every program; nobody's password expired by it.
    const TTableLocation location =
        GetParam() == Kind::File
            ? TableFileLocation(table_[0].toStdString())
            : TTableLocation{table_[0].toStdString(), table_[2].toStdString()};
    {
        // The table is opened directly, not through the tool: the server-secured kind logs in
        // through the URI and needs no table password, while the others need kTablePassword.
        const TUsersTableFile opened(location, GetParam() == Kind::ServerSecured
                                                   ? std::nullopt
                                                   : std::optional<std::string>(kTablePassword));
        // The four numbers are min, max, age and warn, in the order of the policy text
        // min=8,max=128,age=90,warn=14.
        EXPECT_EQ(opened.Users().PasswordPolicy(), (TPasswordPolicy{8, 128, 90, 14}));
        ASSERT_TRUE(opened.Users().FindUser("master"));
        // FindUser makes master the current user; his password reads as not expired right after
        // expiry is turned on, since its age counts from that moment.
        EXPECT_EQ(opened.Users().PasswordExpiry(), (TPasswordExpiry{false, -1}));
    }
    // age=0 turns it off again.
    const ToolRun off = runTool(on({"set"}, {"--password-policy", "min=8,age=0"}));
    EXPECT_EQ(off.exitCode, 0) << text(off.err);
    EXPECT_NE(text(off.out).find("password-policy min=8,max=128\n"), std::string::npos)
        << text(off.out);
    EXPECT_NE(text(runTool(on({"check"})).out).find("min=8,max=128 (the default)"),
              std::string::npos);
}

TEST_P(PolicyTool, PasswdTemporaryMarksAPasswordItsOwnerMustReplace)
{
    ok(on({"users", "add"}, {q(kPolicyUser), "--real-name", q(kPolicyRealName), "--access", "3",
                             "--password", "Start-again-7"}));
    ok(on({"users", "passwd"}, {q(kPolicyUser), "--password", "Given-by-master-1", "--temporary"}));
    // Each call reopens the table, so it reads what the most recent tool run stored, and returns
    // the temporary mark together with the user's access level.
    const auto temporary = [&] {
        const TTableLocation location =
            GetParam() == Kind::File ? TableFileLocation(table_[0].toStdString())
                                     : TTableLocation{table_[0].toStdString(),
                                                      table_[2].toStdString()};
        const TUsersTableFile opened(location, GetParam() == Kind::ServerSecured
                                                   ? std::nullopt
                                                   : std::optional<std::string>(kTablePassword));
        EXPECT_TRUE(opened.Users().FindUser(kPolicyUser));
        return std::pair{opened.Users().PasswordIsTemporary(),
                         opened.Users().CurrentUser().Access};
    };
    // On a server-secured table the server withholds his level meanwhile.
    EXPECT_EQ(temporary(),
              std::pair(true, GetParam() == Kind::ServerSecured ? kNoAccess : 3));
    EXPECT_TRUE(logsIn(kPolicyUser, "Given-by-master-1"));
    // Still held to the policy.
    const ToolRun refused = runTool(
        on({"users", "passwd"}, {q(kPolicyUser), "--password", "sunshine", "--temporary"}));
    // --temporary does not bypass the policy: the refusal is exit code 1, as with any other
    // refused password.
    EXPECT_EQ(refused.exitCode, 1) << text(refused.err);
    if (GetParam() == Kind::ServerSecured)
        return; // his own change clears it there (the component's tests)
    // A passwd without --temporary clears the mark and gives back level 3.
    ok(on({"users", "passwd"}, {q(kPolicyUser), "--password", "Given-by-master-2"}));
    EXPECT_EQ(temporary(), std::pair(false, 3));
}

// KindName gives each instance a readable suffix in the test names.
INSTANTIATE_TEST_SUITE_P(Kinds, PolicyTool,
                         ::testing::Values(Kind::File, Kind::SharedLogin, Kind::ServerSecured),
                         KindName);

TEST_F(GateholdToolUsers, ServerInitHoldsItsAdministratorToTheDefaultPolicy)
{
    const std::string adminUri = SharedPgServer().CreateDatabase();
    // The database name is the text after ":///" up to '?'; without a '?', the length passed to
    // substr becomes huge and the name runs to the end of the URI.
    const std::size_t from = adminUri.find(":///") + 4;
    const std::string uri =
        SharedPgServer().UriWithoutUser(adminUri.substr(from, adminUri.find('?') - from));
    const ToolRun refused =
        runTool({"server", "init", q(adminUri), "--table", "staff", "--admin", q(kPolicyUser),
                 "--real-name", q(kPolicyRealName), "--admin-password", "Bart Simpson 99"});
    // The administrator's password is judged by the default policy, which refuses it for
    // TPasswordProblem::Name.
    expectFailure(refused, 1,
                  "is refused by the table's password policy (min=8,max=128): "
                      + PasswordProblemText(TPasswordProblem::Name, {}),
                  "server init with the real name as password");
    // A refused init must create nothing: no owner role may be left on the server.
    EXPECT_EQ(RawSession(adminUri)
                  .value("SELECT count(*) FROM pg_roles WHERE rolname = 'staff_owner'"),
              "0");
    ok({"server", "init", q(adminUri), "--table", "staff", "--admin", q(kPolicyUser),
        "--real-name", q(kPolicyRealName), "--admin-password", "correct horse battery staple"});
    EXPECT_TRUE(CanConnect(ServerUriWithLogin(uri, kPolicyUser, "correct horse battery staple")));
    // Dropping the table and its roles keeps them from reaching later tests on the shared server.
    DropSecuredTable(adminUri, "staff");
}

} // namespace
} // namespace gatehold
