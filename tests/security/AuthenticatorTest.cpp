// One login attempt without a dialog, on either engine: what it answers, and
// what it leaves in the lockout counts, the trail and the current row.

#include "DataFixture.h"

#include <AuditTrail.h>
#include <Authenticator.h>
#include <Lockout.h>
#include <PasswordCipher.h>
#include <UsersTable.h>

#include <algorithm>

namespace gatehold::testing {
namespace {

using AuthenticatorTest = EngineTest;

TEST_P(AuthenticatorTest, EachAttemptAnswersCountsAndIsRecorded)
{
    // Stored in the legacy cipher form, as a table without the setting keeps them.
    const std::vector<UserRow> users = {
        {"master", "Master", 0, EncryptPassword("master")},
        {"amy", "Pond, Amy", 3, EncryptPassword("pw-amy")},
        {"Bob", "Adams, Bob", 3, EncryptPassword(std::string("b\0b\xff", 4))},
    };
    makeUsers("users.db", users);
    {
        auto table = openUsers();
        table->SetSetting(kLockoutSetting, "2/15");
        table->SetSetting(kAuditSetting, "on");
    }
    const struct {
        const char *name;
        std::string password;
        TLoginOutcome outcome;
        const char *entry;  // the event recorded
        const char *detail; // and its detail
    } steps[] = {
        {"nobody", "x", TLoginOutcome::InvalidUserName, AuditEvent::LoginFailed,
         "invalid user name"},
        {"amy", "pw-Amy", TLoginOutcome::InvalidPassword, AuditEvent::LoginFailed,
         "invalid password"},
        // A success clears amy's count: one more failure does not lock her.
        {"amy", "pw-amy", TLoginOutcome::LoggedIn, AuditEvent::Login, ""},
        {"amy", "", TLoginOutcome::InvalidPassword, AuditEvent::LoginFailed, "invalid password"},
        {"Bob", std::string("b\0b\xff", 4), TLoginOutcome::LoggedIn, AuditEvent::Login, ""},
        {"amy", "pw-amy ", TLoginOutcome::InvalidPassword, AuditEvent::LoginFailed,
         "invalid password"},
        // Two failures within the window: refused, the right password too.
        {"amy", "pw-amy", TLoginOutcome::LockedOut, AuditEvent::LockedOut, ""},
        // A name that does not exist is counted and refused alike.
        {"nobody", "y", TLoginOutcome::InvalidUserName, AuditEvent::LoginFailed,
         "invalid user name"},
        {"nobody", "x", TLoginOutcome::LockedOut, AuditEvent::LockedOut, ""},
    };
    auto table = openUsers();
    const TAuthenticator authenticator(*table);
    for (const auto &step : steps) {
        SCOPED_TRACE(std::string(step.name) + " / " + step.password);
        const TLoginAttempt attempt = authenticator.Attempt(step.name, step.password);
        EXPECT_EQ(attempt.Outcome, step.outcome);
        const TAuditRecord last = TAuditTrail(*openUsers()).Since(0).back();
        EXPECT_EQ(last.Event, step.entry);
        EXPECT_EQ(last.UserName, step.name);
        EXPECT_EQ(last.Detail, step.detail);
        if (step.outcome == TLoginOutcome::LockedOut) {
            EXPECT_EQ(attempt.MinutesLeft, 15);
        }
        if (step.outcome == TLoginOutcome::LoggedIn) {
            // The row read is the user's, and it is the current row.
            const UserRow &user = *std::find_if(users.begin(), users.end(), [&](const UserRow &u) {
                return u.name == step.name;
            });
            EXPECT_EQ(attempt.User.UserName, user.name);
            EXPECT_EQ(attempt.User.RealName, user.realName);
            EXPECT_EQ(attempt.User.Access, user.access);
            EXPECT_GT(attempt.User.UserId, 0);
            EXPECT_EQ(table->FieldByName(UsersField::UserName).AsString(), user.name);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, AuthenticatorTest,
                         ::testing::Values(Engine::File, Engine::Server), EngineName);

} // namespace
} // namespace gatehold::testing
