// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// The password policy: which new passwords it takes and why it refuses the
// others, how it is written, and where each kind of users table keeps it,
// written only by those who may.

#include "DataFixture.h"
#include "PasswordCases.h"
#include "TableKinds.h"
#include "SecuredServer.h"

#include <DBErrors.h>
#include <PasswordCipher.h>
#include <PasswordClock_p.h>
#include <Gateholdres.h>
#include <PasswordPolicy.h>
#include <SharedPgServer.h>
#include <Strings.h>
#include <UsersTable.h>
#include <UsersTableFile.h>

#include <memory>
#include <optional>

namespace gatehold::testing {
namespace {

TEST(PasswordPolicyCheck, EachPasswordOfTheTableGetsItsAnswer)
{
    for (const PasswordCase &c : PasswordCases()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CheckPassword({}, c.password, kPolicyUser, kPolicyRealName), c.byDefault);
        EXPECT_EQ(CheckPassword(kLongPolicy, c.password, kPolicyUser, kPolicyRealName), c.byLong);
    }
}

TEST(PasswordPolicyCheck, NamesCountOnlyWhenThePasswordIsLittleMore)
{
    using P = TPasswordProblem;
    const struct {
        const char *password, *user, *real;
        P expected;
    } cases[] = {
        {"amy-sees-the-sea", "amy", "Amy Pond", P::None}, // plenty besides the name
        {"Amy Pond 1", "amy", "Amy Pond", P::Name},
        {"dnop yma 22", "amy", "Amy Pond", P::Name},      // the real name reversed
        {"ponderous weather", "amy", "Amy Pond", P::None}, // "pond" in a longer word, not much of it
        {"al al al al al", "al", "Al", P::TooSimple},      // names under 3 characters stay in
        {"maximilian1", "maximilian", "", P::Name},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.password);
        EXPECT_EQ(CheckPassword({}, c.password, c.user, c.real), c.expected);
    }
    // A longer least length counts what the name leaves against it.
    EXPECT_EQ(CheckPassword({14, 128}, "amy-sees-the-sea!", "amy", ""), P::None);
    EXPECT_EQ(CheckPassword({14, 128}, "amy-sees-the-sea", "amy", ""), P::Name);
    EXPECT_EQ(CheckPassword({14, 128}, "amy-sees-the-amy", "amy", ""), P::Name);
}

TEST(PasswordPolicyCheck, AZeroByteEndsNothingButTheDictionarysView)
{
    // The whole password is measured; the dictionary sees what comes before
    // the zero byte.
    const std::string withZero("sunshine\0 and more", 18);
    EXPECT_EQ(CheckPassword({}, withZero, "amy", ""), TPasswordProblem::Common);
    EXPECT_EQ(CheckPassword({}, std::string("a long enough\0", 14), "amy", ""),
              TPasswordProblem::None);
}

TEST(PasswordPolicyText, PolicyTextsReadBackAndBadOnesAreRefused)
{
    const struct {
        const char *text;
        std::optional<TPasswordPolicy> expected;
    } cases[] = {
        {"default", TPasswordPolicy{}},
        {"min=12", TPasswordPolicy{12, kDefaultMaxPasswordLength}},
        {"max=64", TPasswordPolicy{8, 64}},
        {"min=10,max=200", TPasswordPolicy{10, 200}},
        {"max=200,min=10", TPasswordPolicy{10, 200}},
        {"min=8,max=255", TPasswordPolicy{8, 255}},
        {"", std::nullopt},
        {"min=7", std::nullopt},        // below the least
        {"max=63", std::nullopt},       // passphrases must fit
        {"max=256", std::nullopt},      // above the most
        {"min=100,max=64", std::nullopt},
        {"min=8,", std::nullopt},
        {"min=8,min=9", std::nullopt},
        {"min=+9", std::nullopt},
        {"min=9x", std::nullopt},
        {"length=9", std::nullopt},
        {"min=99999999999", std::nullopt},
        // Expiry: off unless an age is given; the warning at most the age.
        {"min=8,age=90", TPasswordPolicy{8, 128, 90, 14}},
        {"age=90,warn=7", TPasswordPolicy{8, 128, 90, 7}},
        {"age=90,warn=0", TPasswordPolicy{8, 128, 90, 0}},
        {"age=7", TPasswordPolicy{8, 128, 7, 7}}, // the default warning fits the age
        {"age=9999,warn=9999", TPasswordPolicy{8, 128, 9999, 9999}},
        {"age=0", TPasswordPolicy{}},
        {"age=0,warn=3", TPasswordPolicy{}},
        {"age=-1", std::nullopt},
        {"age=x", std::nullopt},
        {"age=", std::nullopt},
        {"age=10000", std::nullopt},
        {"age=10,warn=11", std::nullopt},
        {"warn=15", TPasswordPolicy{}}, // a warning without an age means nothing
        {"age=30,warn=-2", std::nullopt},
        {"age=30,age=40", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TPasswordPolicy::Parse(c.text), c.expected);
        if (c.expected) {
            EXPECT_EQ(TPasswordPolicy::Parse(c.expected->Text()), c.expected);
        }
    }
    EXPECT_EQ(TPasswordPolicy{}.Text(), "min=8,max=128");
    EXPECT_EQ((TPasswordPolicy{10, 64, 90, 7}.Text()), "min=10,max=64,age=90,warn=7");
}

TEST(PasswordPolicyText, ARefusedTextSaysWhichPartIsWrong)
{
    const struct {
        const char *text, *said;
    } cases[] = {
        {"age=-1", "age=-1: the age is a number of days, 0 to 9999"},
        {"age=x", "age=x: the age is a number of days"},
        {"age=10000", "age=10000: the age is a number of days, 0 to 9999"},
        {"age=10,warn=11", "warn=11 is above age=10"},
        {"warn=30,age=20", "warn=30 is above age=20"},
        {"age=30,warn=-2", "warn=-2: the warning is a number of days"},
        {"min=7", "min=7: the least length is 8 or more"},
        {"max=300", "max=300: the most length is 64 to 255"},
        {"length=9", "'length=9' is none of min=, max=, age=, warn="},
        {"age=5,age=6", "age= is given twice"},
        {"min=9,", "it ends with a comma"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        std::string problem;
        EXPECT_EQ(TPasswordPolicy::Parse(c.text, problem), std::nullopt);
        EXPECT_NE(problem.find(c.said), std::string::npos) << problem;
    }
    std::string problem = "left from before";
    EXPECT_TRUE(TPasswordPolicy::Parse("age=90", problem));
    EXPECT_EQ(problem, "");
}

TEST(PasswordExpiryCheck, AgeAndWarningCountWholeDaysFromTheTimeSet)
{
    constexpr std::int64_t day = kSecondsPerDay;
    constexpr std::int64_t set = 1'800'000'000; // any moment
    const TPasswordPolicy ninety{8, 128, 90, 14};
    const struct {
        const char *what;
        TPasswordPolicy policy;
        std::int64_t now;
        TPasswordExpiry expected;
    } cases[] = {
        {"just set", ninety, set, {false, -1}},
        {"a second before the warning", ninety, set + 76 * day - 1, {false, -1}},
        {"the warning's first moment", ninety, set + 76 * day, {false, 14}},
        {"in the last day", ninety, set + 89 * day + 1, {false, 1}},
        {"a second before the age", ninety, set + 90 * day - 1, {false, 1}},
        {"at the age", ninety, set + 90 * day, {true, -1}},
        {"long past", ninety, set + 4000 * day, {true, -1}},
        {"set in the future (a clock put back)", ninety, set - 500 * day, {false, -1}},
        {"no warning", {8, 128, 90, 0}, set + 89 * day + 1, {false, -1}},
        {"expiry off, however old", {}, set + 100'000 * day, {false, -1}},
        {"a warning as long as the age", {8, 128, 3, 3}, set, {false, 3}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PasswordExpiry(c.policy, set, c.now), c.expected);
    }
}

TEST(PasswordPolicyText, EachProblemSaysWhatWasWrongFromTheStringTable)
{
    const TPasswordPolicy policy{10, 99};
    EXPECT_EQ(PasswordProblemText(TPasswordProblem::TooShort, policy),
              "The password must have at least 10 characters");
    EXPECT_EQ(PasswordProblemText(TPasswordProblem::TooLong, policy),
              "The password may have at most 99 characters");
    EXPECT_EQ(PasswordProblemText(TPasswordProblem::None, policy), "");
    for (const auto &[problem, id] :
         {std::pair{TPasswordProblem::Name, SPasswordHoldsName},
          {TPasswordProblem::Common, SPasswordCommon},
          {TPasswordProblem::TooSimple, SPasswordTooSimple},
          {TPasswordProblem::CheckUnavailable, SPasswordCheckUnavailable}})
        EXPECT_EQ(PasswordProblemText(problem, policy), LoadStr(id));
}

// Where each kind of users table keeps its policy.
class PasswordPolicyTableTest : public DataTest, public ::testing::WithParamInterface<Kind> {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        if (GetParam() == Kind::ServerSecured) {
            staff_ = std::make_unique<SecuredUsers>(Staff());
            connect(asPerson("master"));
            table_ = "staff";
            return;
        }
        if (GetParam() == Kind::SharedLogin)
            connect(SharedPgServer().CreateDatabase());
        // Stored as the cipher's forms, as a table of older programs holds them.
        makeUsers(table_, {{"master", "Master", 0, EncryptPassword("m-secret")},
                           {"amy", "Pond, Amy", 3, EncryptPassword("pw-amy")}});
    }
    void TearDown() override
    {
        security::MovePasswordClock(0);
        database_.reset();
        DataTest::TearDown();
        staff_.reset();
    }

    // Every password of the table grows `days` older: this process's clock
    // moves ahead, or on a server, whose clock no client moves, the
    // superuser moves the times the server recorded back.
    void passDays(int days)
    {
        if (GetParam() != Kind::ServerSecured) {
            moved_ += std::int64_t(days) * kSecondsPerDay;
            security::MovePasswordClock(moved_);
            return;
        }
        ASSERT_TRUE(RawSession(staff_->AdminUri())
                        .exec("UPDATE \"staff$passwords\" SET set_at = set_at - interval '"
                              + std::to_string(days) + " days'")
                        .ok);
    }

    // Where the password of `user` stands, read by `users`.
    static TPasswordExpiry expiryOf(const TUsersTable &users, const std::string &user)
    {
        EXPECT_TRUE(users.FindUser(user)) << user;
        return users.PasswordExpiry();
    }

    std::int64_t moved_ = 0;

    std::string asPerson(const std::string &user) const
    {
        for (const TServerPerson &p : Staff())
            if (p.UserName == user)
                return staff_->UriAs(user, p.Password);
        return {};
    }

    std::unique_ptr<SecuredUsers> staff_;
    std::string table_ = "users.db";
};

TEST_P(PasswordPolicyTableTest, ATableWithoutAPolicyHasTheDefaultAndKeepsTheOneSet)
{
    {
        auto table = openUsers(table_);
        const TUsersTable users(*table);
        EXPECT_EQ(users.PasswordPolicy(), TPasswordPolicy{});
        EXPECT_EQ(users.CheckNewPassword("short", "amy", ""), TPasswordProblem::TooShort);
        users.SetPasswordPolicy({12, 64});
        EXPECT_EQ(users.PasswordPolicy(), (TPasswordPolicy{12, 64}));
    }
    // Another program opening the table later sees it.
    auto table = openUsers(table_);
    const TUsersTable users(*table);
    EXPECT_EQ(users.PasswordPolicy(), (TPasswordPolicy{12, 64}));
    EXPECT_EQ(users.CheckNewPassword("ten chars!", "amy", ""), TPasswordProblem::TooShort);
    EXPECT_EQ(users.CheckNewPassword("twelve chars", "amy", ""), TPasswordProblem::None);
    // The stored passwords are not the policy's: a short one still logs in.
    ASSERT_TRUE(users.FindUser("amy"));
    if (GetParam() != Kind::ServerSecured) {
        EXPECT_TRUE(users.PasswordMatches("pw-amy"));
    } else {
        EXPECT_TRUE(CanConnect(asPerson("amy")));
    }
}

TEST_P(PasswordPolicyTableTest, ASettingNoProgramWroteIsDamageNotTheDefault)
{
    // Of the right form, so a server takes it from a level-0 person's psql,
    // but below the least length.
    if (GetParam() == Kind::ServerSecured) {
        ASSERT_TRUE(RawSession(asPerson("master")).exec("SELECT \"staff$set_policy\"('min=3')").ok);
    } else {
        openUsers(table_)->SetSetting(kPasswordPolicySetting, "min=3");
    }
    auto table = openUsers(table_);
    try {
        TUsersTable(*table).PasswordPolicy();
        ADD_FAILURE() << "a policy of min=3 was taken";
    } catch (const EDatabaseError &e) {
        EXPECT_NE(e.Message().find("'min=3', which is no password policy"), std::string::npos)
            << e.Message();
    }
}

TEST_P(PasswordPolicyTableTest, ATemporaryPasswordIsMarkedUntilAPasswordOfHisOwn)
{
    {
        auto table = openUsers(table_);
        const TUsersTable users(*table);
        ASSERT_TRUE(users.FindUser("amy"));
        EXPECT_FALSE(users.PasswordIsTemporary());
        users.ChangePassword("Given-by-master-1", true);
        ASSERT_TRUE(users.FindUser("amy"));
        EXPECT_TRUE(users.PasswordIsTemporary());
        ASSERT_TRUE(users.FindUser("master"));
        EXPECT_FALSE(users.PasswordIsTemporary()) << "the mark is amy's alone";
    }
    // Seen by another program, and given up by a password set without it.
    auto table = openUsers(table_);
    const TUsersTable users(*table);
    ASSERT_TRUE(users.FindUser("amy"));
    EXPECT_TRUE(users.PasswordIsTemporary());
    users.ChangePassword("Given-by-master-2");
    ASSERT_TRUE(users.FindUser("amy"));
    if (GetParam() == Kind::ServerSecured) {
        // The server keeps the mark until his own change.
        EXPECT_TRUE(users.PasswordIsTemporary());
        ChangeOwnServerPassword(staff_->Uri(), "staff", "amy", "Given-by-master-2",
                                "Amy-own-pw-2");
    }
    ASSERT_TRUE(users.FindUser("amy"));
    EXPECT_FALSE(users.PasswordIsTemporary());
}

TEST_P(PasswordPolicyTableTest, ExpiryIsOffByDefaultWhateverThePasswordsAge)
{
    auto table = openUsers(table_);
    const TUsersTable users(*table);
    ASSERT_TRUE(users.FindUser("amy"));
    users.ChangePassword("Amy-set-long-ago-1");
    passDays(5000);
    for (const char *user : {"amy", "master"})
        EXPECT_EQ(expiryOf(users, user), TPasswordExpiry{}) << user;
    users.SetPasswordPolicy({12, 64});
    EXPECT_EQ(expiryOf(users, "amy"), TPasswordExpiry{});
}

TEST_P(PasswordPolicyTableTest, TurningExpiryOnExpiresNobodyAtOnceAndPasswordsAgeFromThen)
{
    {
        auto table = openUsers(table_);
        const TUsersTable users(*table);
        // amy's password is recorded 400 days old; master's time is not
        // recorded at all on a table of older programs.
        ASSERT_TRUE(users.FindUser("amy"));
        users.ChangePassword("Amy-set-long-ago-1");
        passDays(400);
        users.SetPasswordPolicy({8, 128, 90, 14});
        EXPECT_EQ(users.PasswordPolicy(), (TPasswordPolicy{8, 128, 90, 14}));
    }
    // Another program opening the table later.
    auto table = openUsers(table_);
    const TUsersTable users(*table);
    for (const char *user : {"amy", "master"})
        EXPECT_EQ(expiryOf(users, user), (TPasswordExpiry{false, -1})) << user;
    passDays(80);
    for (const char *user : {"amy", "master"})
        EXPECT_EQ(expiryOf(users, user), (TPasswordExpiry{false, 10})) << user;
    passDays(10);
    for (const char *user : {"amy", "master"})
        EXPECT_TRUE(expiryOf(users, user).Expired) << user;
    // Turning it on again while it is on starts nothing anew.
    users.SetPasswordPolicy({8, 128, 120, 14});
    EXPECT_EQ(expiryOf(users, "amy"), (TPasswordExpiry{false, -1}))
        << "30 of 120 days left, outside the warning";
    passDays(20);
    EXPECT_EQ(expiryOf(users, "amy"), (TPasswordExpiry{false, 10}));
}

TEST_P(PasswordPolicyTableTest, ANewPasswordStartsItsAgeAnewTemporaryOrNot)
{
    auto table = openUsers(table_);
    const TUsersTable users(*table);
    users.SetPasswordPolicy({8, 128, 30, 7});
    passDays(31);
    ASSERT_TRUE(expiryOf(users, "amy").Expired);
    ASSERT_TRUE(users.FindUser("amy"));
    users.ChangePassword("Amy-new-pw-1");
    EXPECT_EQ(expiryOf(users, "amy"), (TPasswordExpiry{false, -1}));
    EXPECT_TRUE(expiryOf(users, "master").Expired) << "amy's time is hers alone";
    passDays(31);
    ASSERT_TRUE(users.FindUser("amy"));
    users.ChangePassword("Given-by-master-1", true);
    EXPECT_EQ(expiryOf(users, "amy"), (TPasswordExpiry{false, -1}));
    EXPECT_TRUE(users.PasswordIsTemporary());
    if (GetParam() != Kind::ServerSecured) {
        // A user added now starts now, and the time is kept by UserId.
        users.AddUser({"bea", "Bea", "Bea-first-pw-1", 5});
        EXPECT_EQ(expiryOf(users, "bea"), (TPasswordExpiry{false, -1}));
        ASSERT_TRUE(users.FindUser("bea"));
        EXPECT_TRUE(table->Setting(kPasswordSetSetting
                                   + std::to_string(users.CurrentUser().UserId)));
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, PasswordPolicyTableTest,
                         ::testing::Values(Kind::File, Kind::SharedLogin, Kind::ServerSecured),
                         KindName);

// On a server-secured table the policy is in the server's settings: any
// person reads it, since his client checks his new password against it,
// and only a level-0 person writes it, through the server's function.
class ServerPolicyTest : public DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        staff_ = std::make_unique<SecuredUsers>(Staff());
    }
    void TearDown() override
    {
        database_.reset();
        DataTest::TearDown();
        staff_.reset();
    }
    // A table of the application's, granted to level 3 (amy's): what a
    // person withheld his level must not read. Dropped by the caller.
    static void makePayroll(RawSession &super)
    {
        ASSERT_TRUE(super.exec("CREATE TABLE payroll (who text, pay integer);"
                               " INSERT INTO payroll VALUES ('amy', 3100);"
                               " GRANT SELECT ON payroll TO staff_level_3")
                        .ok);
    }

    // Passwords good for 30 days, set by master; amy's set 31 days ago by
    // the server's record, which is the server's clock moved on.
    void expireAmy(RawSession &super)
    {
        const TServerPerson &master = Staff()[0];
        TUsersTableFile({staff_->UriAs(master.UserName, master.Password), "staff"}, std::nullopt)
            .Users()
            .SetPasswordPolicy({8, 128, 30, 7});
        ASSERT_TRUE(super.exec("UPDATE \"staff$passwords\" SET set_at = now() - interval '31 days'"
                               " WHERE role = 'amy'::regrole")
                        .ok);
    }

    std::unique_ptr<SecuredUsers> staff_;
};

TEST_F(ServerPolicyTest, OnlyLevelZeroWritesThePolicyAndTheTrailSaysSo)
{
    const TServerPerson &amy = Staff()[1];
    {
        const TUsersTableFile asAmy({staff_->UriAs(amy.UserName, amy.Password), "staff"},
                                    std::nullopt);
        try {
            asAmy.Users().SetPasswordPolicy({20, 64});
            ADD_FAILURE() << "amy, at level 3, set the policy";
        } catch (const EDatabaseError &e) {
            EXPECT_NE(e.Message().find("only a person at level 0"), std::string::npos)
                << e.Message();
        }
    }
    // Nor straight through psql: the settings table is the owner's.
    RawSession amySession(staff_->UriAs(amy.UserName, amy.Password));
    EXPECT_FALSE(amySession.exec("UPDATE \"staff$settings\" SET password_policy = 'min=8'").ok);
    const Outcome refused = amySession.exec("SELECT \"staff$set_policy\"('min=8,max=64')");
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.state, "42501");
    EXPECT_EQ(amySession.value("SELECT COALESCE(\"staff$policy\"(), 'none')"), "none");

    const TServerPerson &master = Staff()[0];
    const TUsersTableFile asMaster({staff_->UriAs(master.UserName, master.Password), "staff"},
                                   std::nullopt);
    asMaster.Users().SetPasswordPolicy({20, 64});
    EXPECT_EQ(amySession.value("SELECT \"staff$policy\"()"), "min=20,max=64");
    const TUsersTableFile again({staff_->UriAs(amy.UserName, amy.Password), "staff"},
                                std::nullopt);
    EXPECT_EQ(again.Users().PasswordPolicy(), (TPasswordPolicy{20, 64}));
    EXPECT_EQ(RawSession(staff_->AdminUri())
                  .value("SELECT detail FROM \"staff$audit\" WHERE event = 'settings-changed'"
                         " ORDER BY id DESC LIMIT 1"),
              "password-policy min=20,max=64");
    // Level 0 through psql is held to the form of a policy.
    RawSession masterSession(staff_->UriAs(master.UserName, master.Password));
    const Outcome odd = masterSession.exec("SELECT \"staff$set_policy\"('min=1; DROP')");
    EXPECT_FALSE(odd.ok);
    EXPECT_EQ(odd.state, "22023");
}

TEST_F(ServerPolicyTest, ATableMadeBeforePoliciesHasTheDefaultAndSaysWhyItKeepsIt)
{
    // What an older version made: no policy function.
    RawSession(staff_->AdminUri())
        .exec("DROP FUNCTION \"staff$policy\"(); DROP FUNCTION \"staff$set_policy\"(text)");
    const TServerPerson &master = Staff()[0];
    const TUsersTableFile table({staff_->UriAs(master.UserName, master.Password), "staff"},
                                std::nullopt);
    EXPECT_EQ(table.Users().PasswordPolicy(), TPasswordPolicy{});
    try {
        table.Users().SetPasswordPolicy({12, 64});
        ADD_FAILURE() << "a policy was set where there is no place for one";
    } catch (const EDatabaseError &e) {
        EXPECT_NE(e.Message().find("before there were password policies"), std::string::npos)
            << e.Message();
    }
}


TEST_F(ServerPolicyTest, APersonWithATemporaryPasswordHoldsNoLevelUntilHisOwnChange)
{
    RawSession super(staff_->AdminUri());
    makePayroll(super);
    const TServerPerson &master = Staff()[0];
    const TServerPerson &amy = Staff()[1];
    // amy holds a session open, as a person at his terminal would.
    PsqlSession before(staff_->UriAs(amy.UserName, amy.Password), "amy-before",
                       staff_->AdminUri());
    ASSERT_TRUE(before.run("SELECT pay FROM payroll"));
    {
        const TUsersTableFile table({staff_->UriAs(master.UserName, master.Password), "staff"},
                                    std::nullopt);
        ASSERT_TRUE(table.Users().FindUser("amy"));
        table.Users().ChangePassword("Given-by-master-1", true);
        ASSERT_TRUE(table.Users().FindUser("amy"));
        EXPECT_TRUE(table.Users().PasswordIsTemporary());
        EXPECT_EQ(table.Users().CurrentUser().Access, kNoAccess);
    }
    // His open session ended with the change, and a new one, whatever the
    // client, reads nothing granted to his level.
    EXPECT_FALSE(before.run("SELECT 1", 5));
    before.finish();
    EXPECT_FALSE(CanConnect(staff_->UriAs(amy.UserName, amy.Password)));
    const std::string given = staff_->UriAs("amy", "Given-by-master-1");
    PsqlSession psql(given, "amy-temporary", staff_->AdminUri());
    ASSERT_TRUE(psql.run("SELECT 'amy can log in'"));
    psql.run("SELECT pay FROM payroll");
    psql.run("UPDATE \"staff$people\" SET pending_level = NULL");
    psql.run("SELECT \"staff$set_temporary\"('amy', 'x')");
    const std::string said = psql.finish();
    EXPECT_NE(said.find("permission denied for table payroll"), std::string::npos) << said;
    EXPECT_NE(said.find("permission denied for table staff$people"), std::string::npos) << said;
    EXPECT_NE(said.find("only a person at level 0"), std::string::npos) << said;
    EXPECT_EQ(said.find("3100"), std::string::npos) << said;
    // His own change gives his level back.
    ChangeOwnServerPassword(staff_->Uri(), "staff", "amy", "Given-by-master-1", "Amy-own-pw-2");
    RawSession own(staff_->UriAs("amy", "Amy-own-pw-2"));
    EXPECT_EQ(own.value("SELECT pay FROM payroll"), "3100");
    EXPECT_EQ(own.value("SELECT \"Access\" FROM staff WHERE \"User Name\" = 'amy'"), "3");
    EXPECT_EQ(own.value("SELECT \"staff$temporary\"('amy')::int"), "0");
    EXPECT_EQ(super.value("SELECT detail FROM \"staff$audit\" WHERE event = 'password-set'"
                          " AND user_name = 'amy'"),
              "temporary");
    super.exec("DROP TABLE payroll");
}

// What the server can and cannot hold against a person with a temporary
// password in psql: changing his role's password himself leaves him without
// his level; the table's own-password function gives it back for any
// verifier, the given password's included, since the server never sees a
// password, but it is on the trail.
TEST_F(ServerPolicyTest, APersonInPsqlRegainsHisLevelOnlyThroughTheOwnChangeTheTrailRecords)
{
    RawSession super(staff_->AdminUri());
    makePayroll(super);
    const TServerPerson &master = Staff()[0];
    {
        const TUsersTableFile table({staff_->UriAs(master.UserName, master.Password), "staff"},
                                    std::nullopt);
        ASSERT_TRUE(table.Users().FindUser("amy"));
        table.Users().ChangePassword("Given-by-master-1", true);
    }
    {
        RawSession amy(staff_->UriAs("amy", "Given-by-master-1"));
        ASSERT_TRUE(amy.exec("ALTER ROLE CURRENT_USER PASSWORD 'amy'").ok);
    }
    RawSession amy(staff_->UriAs("amy", "amy"));
    EXPECT_FALSE(amy.exec("SELECT pay FROM payroll").ok) << "a password of his own making";
    EXPECT_EQ(amy.value("SELECT \"staff$temporary\"('amy')::int"), "1");
    EXPECT_EQ(amy.exec("SELECT \"staff$temporary\"('master')").state, "42501")
        << "another person's mark is level 0's to read";

    // The verifier of the password he chose, as his own client would make it.
    const std::string verifier = super.value("SELECT rolpassword FROM pg_authid"
                                             " WHERE rolname = 'amy'");
    ASSERT_EQ(verifier.rfind("SCRAM-SHA-256$", 0), 0u) << verifier;
    ASSERT_TRUE(amy.exec("SELECT \"staff$own_password\"('" + verifier + "')").ok);
    RawSession again(staff_->UriAs("amy", "amy"));
    EXPECT_EQ(again.value("SELECT pay FROM payroll"), "3100");
    EXPECT_EQ(super.value("SELECT count(*) FROM \"staff$audit\" WHERE user_name = 'amy'"
                          " AND event = 'own-password-changed'"),
              "1");
    super.exec("DROP TABLE payroll");
}

// A person past the table's maximum age holds no level from the next login
// through the table by anyone, whatever client he uses himself, until his
// own change. Until that login a person who only ever uses psql keeps it:
// PostgreSQL runs nothing of the table's when he connects.
TEST_F(ServerPolicyTest, APersonPastTheAgeHoldsNoLevelFromTheNextLoginThroughTheTable)
{
    RawSession super(staff_->AdminUri());
    makePayroll(super);
    const TServerPerson &master = Staff()[0];
    const TServerPerson &amy = Staff()[1];
    expireAmy(super);
    PsqlSession psqlOnly(staff_->UriAs(amy.UserName, amy.Password), "amy-psql",
                         staff_->AdminUri());
    ASSERT_TRUE(psqlOnly.run("SELECT pay FROM payroll"));
    // Anybody's login through the table: master's.
    {
        const TUsersTableFile table({staff_->UriAs(master.UserName, master.Password), "staff"},
                                    std::nullopt);
        ASSERT_TRUE(table.Users().FindUser("amy"));
        EXPECT_EQ(table.Users().CurrentUser().Access, kNoAccess);
        EXPECT_TRUE(table.Users().PasswordExpiry().Expired);
        ASSERT_TRUE(table.Users().FindUser("master"));
        EXPECT_EQ(table.Users().CurrentUser().Access, kStrongestAccess);
    }
    // His psql session ended with it; a new one reads nothing of his level.
    EXPECT_FALSE(psqlOnly.run("SELECT 1", 5));
    EXPECT_NE(psqlOnly.finish().find("3100"), std::string::npos) << "read before the login";
    {
        RawSession later(staff_->UriAs(amy.UserName, amy.Password));
        const Outcome refused = later.exec("SELECT pay FROM payroll");
        EXPECT_FALSE(refused.ok);
        EXPECT_EQ(refused.state, "42501");
        EXPECT_LE(std::stoll(later.value("SELECT \"staff$expiry\"('amy')")), 0);
        // Neither a setting of his session nor a second sweep gives it back.
        ASSERT_TRUE(later.exec("SET TIME ZONE 'Pacific/Kiritimati'").ok);
        EXPECT_EQ(later.value("SELECT \"staff$expire_passwords\"()"), "0");
        EXPECT_FALSE(later.exec("SELECT pay FROM payroll").ok);
        EXPECT_FALSE(later.exec("UPDATE \"staff$passwords\" SET set_at = now()").ok);
    }
    EXPECT_NE(super.value("SELECT detail FROM \"staff$audit\" WHERE event = 'access-changed'"
                          " AND user_name = 'amy' ORDER BY id DESC LIMIT 1")
                  .find("password expired"),
              std::string::npos);
    // His own change gives his level back, and his password a new age.
    ChangeOwnServerPassword(staff_->Uri(), "staff", "amy", amy.Password, "Amy-own-pw-2");
    RawSession own(staff_->UriAs("amy", "Amy-own-pw-2"));
    EXPECT_EQ(own.value("SELECT pay FROM payroll"), "3100");
    EXPECT_GT(std::stoll(own.value("SELECT \"staff$expiry\"('amy')")), 29 * kSecondsPerDay);
    // master was never past the age, and keeps his level.
    EXPECT_TRUE(CanConnect(staff_->UriAs(master.UserName, master.Password)));
    EXPECT_EQ(RawSession(staff_->UriAs(master.UserName, master.Password))
                  .value("SELECT \"Access\" FROM staff WHERE \"User Name\" = 'master'"),
              "0");
    super.exec("DROP TABLE payroll");
}

// A person past the age who holds his own role in an unfinished
// transaction stops nobody's login through the table, and is withheld all
// the same once it ends.
TEST_F(ServerPolicyTest, APersonHoldingHisRoleOpenStopsNoLoginAndIsWithheldLater)
{
    RawSession super(staff_->AdminUri());
    const TServerPerson &master = Staff()[0];
    const TServerPerson &amy = Staff()[1];
    expireAmy(super);
    PsqlSession held(staff_->UriAs(amy.UserName, amy.Password), "amy-held", staff_->AdminUri());
    ASSERT_TRUE(held.run("BEGIN"));
    ASSERT_TRUE(held.run("ALTER ROLE CURRENT_USER PASSWORD '" + amy.Password + "'"));
    const auto masterLogsIn = [&] {
        const TUsersTableFile table({staff_->UriAs(master.UserName, master.Password), "staff"},
                                    std::nullopt);
        ASSERT_TRUE(table.Users().FindUser("master"));
        EXPECT_EQ(table.Users().CurrentUser().Access, kStrongestAccess);
    };
    masterLogsIn();
    held.finish(); // his transaction ends, by the sweep's ending his session or by himself
    masterLogsIn();
    EXPECT_EQ(super.value("SELECT \"Access\" FROM staff WHERE \"User Name\" = 'amy'"), "10");
}

// Whether a login sweeps is written into the login itself by the policy's
// setter: each turn of expiry off and on again holds from the next login.
TEST_F(ServerPolicyTest, ExpiryTurnedOffAndOnAgainHoldsFromTheNextLogin)
{
    RawSession super(staff_->AdminUri());
    const TServerPerson &master = Staff()[0];
    // The policy set without a login through the table, which would sweep.
    RawSession masterInPsql(staff_->UriAs(master.UserName, master.Password));
    const auto setPolicy = [&](const std::string &policy) {
        ASSERT_TRUE(masterInPsql.exec("SELECT \"staff$set_policy\"('" + policy + "')").ok);
    };
    const auto masterLogsIn = [&] {
        const TUsersTableFile table({staff_->UriAs(master.UserName, master.Password), "staff"},
                                    std::nullopt);
        ASSERT_TRUE(table.Users().FindUser("master"));
    };
    const auto amysAccess = [&] {
        return super.value("SELECT \"Access\" FROM staff WHERE \"User Name\" = 'amy'");
    };
    expireAmy(super);
    setPolicy("min=8,max=128");
    masterLogsIn();
    EXPECT_EQ(amysAccess(), "3") << "withheld with expiry off";
    setPolicy("min=8,max=128,age=30,warn=7");
    ASSERT_TRUE(super.exec("UPDATE \"staff$passwords\" SET set_at = now() - interval '31 days'"
                           " WHERE role = 'amy'::regrole")
                    .ok);
    masterLogsIn();
    EXPECT_EQ(amysAccess(), "10") << "kept with expiry on again";
}

TEST_F(ServerPolicyTest, ATableMadeBeforeExpiryTakesNoAgeAndSaysWhy)
{
    // What an older version made: no place for the times.
    ASSERT_TRUE(RawSession(staff_->AdminUri()).exec("DROP FUNCTION \"staff$expiry\"(text)").ok);
    const TServerPerson &master = Staff()[0];
    const TUsersTableFile table({staff_->UriAs(master.UserName, master.Password), "staff"},
                                std::nullopt);
    try {
        table.Users().SetPasswordPolicy({8, 128, 90, 14});
        ADD_FAILURE() << "an age was set where nothing enforces it";
    } catch (const EDatabaseError &e) {
        EXPECT_NE(e.Message().find("before passwords could expire"), std::string::npos)
            << e.Message();
    }
    EXPECT_EQ(table.Users().PasswordPolicy(), TPasswordPolicy{});
    table.Users().SetPasswordPolicy({12, 64});
    EXPECT_EQ(table.Users().PasswordPolicy(), (TPasswordPolicy{12, 64}));
    ASSERT_TRUE(table.Users().FindUser("master"));
    EXPECT_EQ(table.Users().PasswordExpiry(), TPasswordExpiry{});
}

TEST_F(ServerPolicyTest, TheLastLevelZeroPersonCannotBeGivenATemporaryPassword)
{
    const TServerPerson &master = Staff()[0];
    const TUsersTableFile table({staff_->UriAs(master.UserName, master.Password), "staff"},
                                std::nullopt);
    ASSERT_TRUE(table.Users().FindUser("master"));
    EXPECT_THROW(table.Users().ChangePassword("Given-to-self-1", true), EDatabaseError);
    EXPECT_TRUE(CanConnect(staff_->UriAs(master.UserName, master.Password)));
    ASSERT_TRUE(table.Users().FindUser("master"));
    EXPECT_FALSE(table.Users().PasswordIsTemporary());
}

} // namespace
} // namespace gatehold::testing
