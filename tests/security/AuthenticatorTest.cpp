// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// One login attempt without a dialog, on either engine: what it answers, and
// what it leaves in the lockout counts, the trail and the current row.

#include "DataFixture.h"

#include <AuditTrail.h>
#include <DBErrors.h>
#include <Authenticator.h>
#include <Lockout.h>
#include <NameDigest.h>
#include <PasswordCipher.h>
#include <UsersTable.h>

#include <algorithm>

namespace gatehold::testing {
namespace {

using AuthenticatorTest = EngineTest;

// How the trail names a user name that matches no user.
bool isDigest(const std::string &name)
{
    return name.size() == 17 && name[0] == '?'
           && name.find_first_not_of("0123456789abcdef", 1) == std::string::npos;
}

std::string hex(const std::string &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char c : bytes)
        text += {digits[c >> 4], digits[c & 15]};
    return text;
}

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
        // A name that does not exist is counted and refused alike, by its digest.
        {"nobody", "y", TLoginOutcome::InvalidUserName, AuditEvent::LoginFailed,
         "invalid user name"},
        {"nobody", "x", TLoginOutcome::LockedOut, AuditEvent::LockedOut, ""},
    };
    auto table = openUsers();
    const TAuthenticator authenticator(*table);
    std::string nobody; // the digest of "nobody", the same each time
    for (const auto &step : steps) {
        SCOPED_TRACE(std::string(step.name) + " / " + step.password);
        const TLoginAttempt attempt = authenticator.Attempt(step.name, step.password);
        EXPECT_EQ(attempt.Outcome, step.outcome);
        const TAuditRecord last = TAuditTrail(*openUsers()).Since(0).back();
        EXPECT_EQ(last.Event, step.entry);
        if (std::string(step.name) == "nobody") {
            EXPECT_TRUE(isDigest(last.UserName)) << last.UserName;
            if (nobody.empty())
                nobody = last.UserName;
            EXPECT_EQ(last.UserName, nobody);
        } else {
            EXPECT_EQ(last.UserName, step.name);
        }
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

// People type passwords into the name box: a name that matches no user is
// kept only as its digest, in the trail and in the counts, whether the table
// stores hashes (Argon2id digest) or the cipher (keyed BLAKE2b); repeats of
// it are told as such, and lock it as a known name is locked.
TEST_P(AuthenticatorTest, APasswordTypedAsANameIsKeptNowhere)
{
    const struct {
        const char *storage;
        TPasswordStorage form;
    } cases[] = {
        {"legacy", kLegacyCipher},
        {"hashed", {true, TKdfLimit::Min}},
    };
    const std::string secret = "Typed-As-Name-7q";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.storage);
        const std::string file = std::string(c.storage) + ".db";
        makeUsers(file, SampleUsers());
        {
            auto table = openUsers(file);
            TUsersTable(*table).SetStorage(c.form);
            table->SetSetting(kLockoutSetting, "2/10");
            table->SetSetting(kAuditSetting, "on");
        }
        const TLoginOutcome expected[] = {TLoginOutcome::InvalidUserName,
                                          TLoginOutcome::InvalidUserName,
                                          TLoginOutcome::LockedOut};
        for (const TLoginOutcome outcome : expected) {
            auto table = openUsers(file); // a restart each time: the salt stays
            EXPECT_EQ(TAuthenticator(*table).Attempt(secret, "x").Outcome, outcome);
        }
        {
            auto table = openUsers(file);
            EXPECT_EQ(TAuthenticator(*table).Attempt("ghost", "y").Outcome,
                      TLoginOutcome::InvalidUserName);
        }
        const std::vector<TAuditRecord> trail = TAuditTrail(*openUsers(file)).Since(0);
        std::vector<std::string> names;
        for (const TAuditRecord &r : trail)
            if (r.Event != AuditEvent::SettingsChanged)
                names.push_back(r.UserName);
        ASSERT_EQ(names.size(), 4u);
        EXPECT_TRUE(isDigest(names[0])) << names[0];
        EXPECT_EQ(names[1], names[0]);
        EXPECT_EQ(names[2], names[0]);
        EXPECT_TRUE(isDigest(names[3])) << names[3];
        EXPECT_NE(names[3], names[0]);
        auto table = openUsers(file);
        EXPECT_EQ(NameDigest(*table, secret), names[0]);
        EXPECT_TRUE(table->Setting(kNameDigestSaltSetting).has_value());
        // Nothing the table keeps holds the name, in bytes or in hex.
        const std::string raw = rawContents(file);
        EXPECT_EQ(raw.find(secret), std::string::npos);
        EXPECT_EQ(raw.find(hex(secret)), std::string::npos);
        EXPECT_EQ(raw.find("ghost"), std::string::npos);
        EXPECT_EQ(raw.find(hex("ghost")), std::string::npos);
    }
    // A digest names the name on its own table only: another salt, another digest.
    EXPECT_NE(NameDigest(*openUsers("legacy.db"), secret),
              NameDigest(*openUsers("hashed.db"), secret));
}

// An attempt writes its count and its entry together: when the entry cannot
// be written, the attempt fails, nothing of it stays, and a right password
// does not log in.
TEST_P(AuthenticatorTest, AnAttemptWhoseEntryCannotBeWrittenLeavesNoCount)
{
    makeUsers("users.db", {{"amy", "Pond, Amy", 3, EncryptPassword("pw-amy")}});
    {
        auto table = openUsers();
        TLockout(*table).SetPolicy(TLockoutPolicy{2, 15});
        TAuditTrail(*table).SetOn(true);
    }
    // Turning the trail on made its table: another program can refuse its
    // rows before the first entry.
    if (onServer()) {
        execElsewhere("users.db", "CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS"
                                  " $$BEGIN RAISE EXCEPTION 'the trail is full'; END$$");
        execElsewhere("users.db", "CREATE TRIGGER trail_full BEFORE INSERT ON gatehold_audit"
                                  " FOR EACH ROW EXECUTE FUNCTION refuse()");
    } else {
        execElsewhere("users.db", "CREATE TRIGGER trail_full BEFORE INSERT ON gatehold_audit"
                                  " BEGIN SELECT RAISE(ABORT, 'the trail is full'); END");
    }
    auto table = openUsers();
    const TAuthenticator authenticator(*table);
    for (const char *password : {"wrong", "wrong", "pw-amy"}) {
        SCOPED_TRACE(password);
        EXPECT_THROW(authenticator.Attempt("amy", password), EDatabaseError);
    }
    execElsewhere("users.db", onServer() ? "DROP TRIGGER trail_full ON gatehold_audit"
                                         : "DROP TRIGGER trail_full");
    // One failure counted, not three: the second still lets her in.
    EXPECT_EQ(authenticator.Attempt("amy", "wrong").Outcome, TLoginOutcome::InvalidPassword);
    EXPECT_EQ(authenticator.Attempt("amy", "pw-amy").Outcome, TLoginOutcome::LoggedIn);
    std::vector<std::string> events;
    for (const TAuditRecord &r : TAuditTrail(*openUsers()).Since(0))
        events.push_back(r.Event);
    EXPECT_EQ(events, (std::vector<std::string>{AuditEvent::LoginFailed, AuditEvent::Login}));
}

INSTANTIATE_TEST_SUITE_P(Engines, AuthenticatorTest,
                         ::testing::Values(Engine::File, Engine::Server), EngineName);

} // namespace
} // namespace gatehold::testing
