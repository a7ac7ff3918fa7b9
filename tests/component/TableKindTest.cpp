// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// The kind of a users table is what the opened table says, never what its
// URI looks like: a shared-login table whose role libpq takes from the
// environment is checked here, and a URI that names a user of its own still
// lets each person of a server-secured table log in as himself.

#include "GateholdFixture.h"
#include "SecuredServer.h"

#include <DBErrors.h>
#include <Database.h>
#include <SharedPgServer.h>
#include <Table.h>
#include <TableFeatures.h>

#include <QMessageBox>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace gatehold::testing {
namespace {

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const char *value) : name_(name)
    {
        if (const char *old = std::getenv(name))
            old_ = old;
        ::setenv(name, value, 1);
    }
    ~ScopedEnv()
    {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char *name_;
    std::optional<std::string> old_;
};

std::string withoutUser(std::string uri)
{
    const std::string user = "&user=postgres";
    const auto at = uri.find(user);
    EXPECT_NE(at, std::string::npos) << uri;
    if (at != std::string::npos)
        uri.erase(at, user.size());
    return uri;
}

class SharedLoginTableTest : public GateholdTest {
protected:
    void place() override { connect(SharedPgServer().CreateDatabase()); }
};

TEST_F(SharedLoginTableTest, ARoleFromTheEnvironmentStillMakesATableItsProgramsCheck)
{
    const ScopedEnv role("PGUSER", "postgres");
    auto gatehold = std::make_unique<TGatehold>();
    gatehold->SetName("Gatehold1");
    gatehold->SetDatabaseName("dbUsers");
    gatehold->SetTableDir(withoutUser(location_));
    gatehold->SetTablePassword(kTablePassword);
    gatehold->SetTableName("users.db");
    EXPECT_FALSE(gatehold->ServerSecured());

    // The rows' passwords are what count, not roles of the server: amy has
    // none there, and a wrong password is this table's "Invalid password".
    DialogScript person;
    typeLogin(person, "amy", "wrong").answer(QMessageBox::Ok);
    typeLogin(person, "amy", "pw-amy");
    ASSERT_TRUE(LoginAs(*gatehold, person));
    ASSERT_EQ(person.boxes().size(), 1u);
    EXPECT_EQ(person.boxes()[0].text.toStdString(), "Invalid password");
    EXPECT_EQ(gatehold->CurrentUser().UserName, "amy");
    EXPECT_EQ(gatehold->CurrentUser().AccessLevel, 3);
    EXPECT_TRUE(gatehold->SessionUri().empty());
}

// (table password set in the component, or not)
class SecuredTableUnderANamedUserTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { staff_ = std::make_unique<SecuredUsers>(Staff()); }
    std::unique_ptr<SecuredUsers> staff_;
};

TEST_P(SecuredTableUnderANamedUserTest, EachPersonStillLogsInAsHimself)
{
    auto gatehold = std::make_unique<TGatehold>();
    gatehold->SetName("Gatehold1");
    gatehold->SetDatabaseName("dbUsers");
    // The URI logs in as the administrator; the table is server-secured all
    // the same, and the person who types his name is who logs in.
    gatehold->SetTableDir(staff_->UriAs("master", "Master-pw1"));
    if (GetParam())
        gatehold->SetTablePassword("not-used-here");
    gatehold->SetTableName(staff_->Table());

    DialogScript person;
    typeLogin(person, "amy", "Master-pw1").answer(QMessageBox::Ok);
    typeLogin(person, "amy", "Amy-pw-3");
    ASSERT_TRUE(LoginAs(*gatehold, person));
    ASSERT_EQ(person.boxes().size(), 1u);
    EXPECT_EQ(person.boxes()[0].text.toStdString(), "Invalid password");
    EXPECT_TRUE(gatehold->ServerSecured());
    EXPECT_EQ(gatehold->CurrentUser().UserName, "amy");
    EXPECT_EQ(gatehold->CurrentUser().AccessLevel, 3);
    EXPECT_EQ(RawSession(gatehold->SessionUri()).value("SELECT current_user"), "amy");
}

INSTANTIATE_TEST_SUITE_P(TablePassword, SecuredTableUnderANamedUserTest, ::testing::Bool());

TEST(TableFeatureTest, EachKindSaysWhatItCanDo)
{
    // A table file, and a server's tables before one is opened.
    TTable file;
    EXPECT_FALSE(file.HasFeature(TTableFeature::PersonalLogins)) << "no location yet";

    SecuredUsers staff(Staff());
    TDatabase database;
    database.SetDriverName("STANDARD");
    database.SetDatabaseName("kinds");
    database.Params().Add("PATH=" + staff.Uri());
    database.SetConnected(true);
    TTable secured;
    secured.SetDatabaseName("kinds");
    secured.SetTableName(staff.Table());
    EXPECT_TRUE(secured.HasFeature(TTableFeature::PersonalLogins)) << "a server may have them";
    secured.OpenAs("amy", "Amy-pw-3");
    for (const auto &[feature, has] : std::vector<std::pair<TTableFeature, bool>>{
             {TTableFeature::ServerChecksPasswords, true},
             {TTableFeature::PersonalLogins, true},
             {TTableFeature::TablePassword, false},
             {TTableFeature::Settings, false},
             {TTableFeature::ClientLockoutAndTrail, false}})
        EXPECT_EQ(secured.HasFeature(feature), has) << TableFeatureName(feature);
    // What it cannot do is refused in one wording, naming the table and
    // the feature.
    try {
        secured.SetSetting("audit", "on");
        ADD_FAILURE() << "a server-secured table took a setting";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.ErrorCode(), TDBErrorCode::NotSupported);
        EXPECT_NE(std::string(e.what()).find("settings"), std::string::npos) << e.what();
    }
    secured.Close();
    // A wrong password is the server's refusal, typed, and leaves it closed.
    try {
        secured.OpenAs("amy", "Amy-pw-4");
        ADD_FAILURE() << "a wrong password opened the table";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.ErrorCode(), TDBErrorCode::LoginRefused);
    }
    EXPECT_FALSE(secured.Active());
}

} // namespace
} // namespace gatehold::testing
