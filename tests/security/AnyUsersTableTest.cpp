// A users table of either kind opened on its own: a server-secured one as a
// person, a table file or shared-login server table held to the users
// table's definition as TUsersTableFile holds it.

#include "DataFixture.h"
#include "SecuredServer.h"
#include "SharedPgServer.h"

#include <DBErrors.h>
#include <SecuredUsersTable.h>
#include <Table.h>
#include <UsersTable.h>
#include <UsersTableFile.h>

#include <gtest/gtest.h>

namespace gatehold::testing {
namespace {

TEST(AnyUsersTableTest, AServerSecuredTableOpensAsAPersonAndWritesThroughTheServer)
{
    SecuredUsers staff(
        {{"master", "Master", "Master-pw1", 0, 0}, {"zed", "Zed", "Zed-pw-5", 0, 5}});
    {
        const TAnyUsersTable table({staff.UriAs("master", "Master-pw1"), staff.Table()},
                                   std::nullopt);
        EXPECT_TRUE(table.Secured());
        ASSERT_TRUE(table.Users().FindUser("zed"));
        EXPECT_EQ(table.Users().CurrentUser().Access, 5);
        table.Users().AddUser({"eve", "Eve", "Eve-pw-1", 4});
        ASSERT_TRUE(table.Users().FindUser("zed"));
        table.Users().ChangeAccess(2);
        EXPECT_EQ(table.Table().RecordCount(), 3);
    }
    EXPECT_TRUE(CanConnect(staff.UriAs("eve", "Eve-pw-1")));
    EXPECT_EQ(RawSession(staff.AdminUri())
                  .value("SELECT \"Access\" FROM staff WHERE \"User Name\" = 'zed'"),
              "2");
    // A person above level 0 opens it too, and the server refuses his changes.
    const TAnyUsersTable zed({staff.UriAs("zed", "Zed-pw-5"), staff.Table()}, std::nullopt);
    ASSERT_TRUE(zed.Users().FindUser("eve"));
    EXPECT_THROW(zed.Users().ChangeAccess(0), EDBEngineError);
}

class AnyUsersTableOfEachEngine : public EngineTest {};

TEST_P(AnyUsersTableOfEachEngine, AUsersTableOpensAsTUsersTableFileOpensIt)
{
    const TTableLocation users = onServer() ? TTableLocation{location_, "users"}
                                            : TableFileLocation(path("users.db"));
    CreateUsersTable(users, "t", {{"master", "Master", "m", 0}}, TKdfLimit::Min);
    {
        const TAnyUsersTable table(users, std::string("t"));
        EXPECT_FALSE(table.Secured());
        ASSERT_TRUE(table.Users().FindUser("master"));
        EXPECT_TRUE(table.Users().PasswordMatches("m"));
    }
    // Its password left the session with it.
    EXPECT_THROW(TAnyUsersTable(users, std::string("not-t")), EDBEngineError);
}

// What TUsersTableFile refuses, it refuses in the same words: a table whose
// fields are not a users table's, the password's among them.
TEST_P(AnyUsersTableOfEachEngine, ATableThatIsNoUsersTableIsRefusedAlike)
{
    const auto locationOf = [&](const std::string &name) {
        return onServer() ? TTableLocation{location_, name} : TableFileLocation(path(name + ".db"));
    };
    TTableDef textPassword = UsersTableDef();
    for (TFieldDef &field : textPassword.Fields)
        if (field.Name == UsersField::Password)
            field.DataType = ftString;
    CreateTable(locationOf("text"), textPassword, std::nullopt, TKdfLimit::Min);
    CreateTable(locationOf("items"), {{{"Item", ftString, 0}}, {}}, std::nullopt, TKdfLimit::Min);
    for (const char *name : {"text", "items"}) {
        SCOPED_TRACE(name);
        std::string expected;
        try {
            TUsersTableFile(locationOf(name), std::nullopt);
            ADD_FAILURE() << "TUsersTableFile opened it";
        } catch (const EDBEngineError &e) {
            EXPECT_EQ(e.ErrorCode(), TDBErrorCode::MissingField);
            expected = e.Message();
        }
        try {
            TAnyUsersTable(locationOf(name), std::nullopt);
            ADD_FAILURE() << "TAnyUsersTable opened it";
        } catch (const EDBEngineError &e) {
            EXPECT_EQ(e.ErrorCode(), TDBErrorCode::MissingField);
            EXPECT_EQ(e.Message(), expected);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, AnyUsersTableOfEachEngine,
                         ::testing::Values(Engine::File, Engine::Server), EngineName);

} // namespace
} // namespace gatehold::testing
