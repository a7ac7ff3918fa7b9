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
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TPasswordPolicy::Parse(c.text), c.expected);
        if (c.expected) {
            EXPECT_EQ(TPasswordPolicy::Parse(c.expected->Text()), c.expected);
        }
    }
    EXPECT_EQ(TPasswordPolicy{}.Text(), "min=8,max=128");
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
        database_.reset();
        DataTest::TearDown();
        staff_.reset();
    }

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
