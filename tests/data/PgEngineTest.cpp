// The PostgreSQL engine, through the public API: a users table on a server
// gives the same orders, filters, places, values and errors as a table file.

#include "DataFixture.h"

#include <DBErrors.h>
#include <SharedPgServer.h>

#include <algorithm>
#include <functional>

using namespace gatehold;
using namespace gatehold::testing;

namespace {

// "dbTest" connected to a new database of the test program's server.
class PgEngineTest : public DataTest {
protected:
    void SetUp() override
    {
        try {
            uri_ = SharedPgServer().CreateDatabase();
        } catch (const std::exception &e) {
            FAIL() << "no PostgreSQL server: " << e.what();
        }
        connect(uri_);
        makeUsers("users", SampleUsers());
    }

    void expectError(TDBErrorCode code, const std::function<void()> &action)
    {
        try {
            action();
            ADD_FAILURE() << "no engine error";
        } catch (const EDBEngineError &e) {
            EXPECT_EQ(e.ErrorCode(), code) << e.what();
        }
    }

    std::string uri_;
};

TEST_F(PgEngineTest, EachIndexGivesTheFileEnginesOrderBothWays)
{
    auto table = openUsers("users");
    for (const OrderCase &c : SampleOrders()) {
        SCOPED_TRACE(c.index);
        table->SetIndexFieldNames(c.index);
        EXPECT_EQ(names(*table), c.expected);
        EXPECT_EQ(namesBackwards(*table),
                  std::vector<std::string>(c.expected.rbegin(), c.expected.rend()));
    }
}

TEST_F(PgEngineTest, FindKeyMatchesTheFirstIndexFieldExactly)
{
    auto table = openUsers("users");
    ASSERT_TRUE(table->FindKey("Bob"));
    EXPECT_EQ(table->FieldByName("Real Name").AsString(), "Adams, Bob");
    EXPECT_FALSE(table->FindKey("bob")); // case-sensitive, and the cursor stays
    EXPECT_EQ(table->FieldByName("User Name").AsString(), "Bob");
    table->SetIndexFieldNames("Access;User Name");
    ASSERT_TRUE(table->FindKey(3));
    EXPECT_EQ(table->FieldByName("User Name").AsString(), "Bob"); // first of access 3, bytewise
    ASSERT_TRUE(table->FindKey("10"));
    EXPECT_EQ(table->FieldByName("User Name").AsString(), "zed");
}

TEST_F(PgEngineTest, AFilterHoldsRowsBackAndCountsWhatItLetsThrough)
{
    auto table = openUsers("users");
    struct Case {
        const char *filter;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"[User Name]<>'master'", {"Bob", "amy", "carl", "zed"}},
        {"[Access]>=3 AND [Access]<9.5", {"Bob", "amy", "carl"}},
        {"NOT ([Real Name]>'M') OR [User Name]='zed'", {"Bob", "zed"}},
        {"[Access]=3 AND [User Name]>'Z'", {"amy"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filter);
        table->SetFilter(c.filter);
        table->SetFiltered(true);
        EXPECT_EQ(names(*table), c.expected);
        EXPECT_EQ(table->RecordCount(), int(c.expected.size()));
        EXPECT_EQ(table->FindKey("master"), false);
    }
}

TEST_F(PgEngineTest, PlacesAgreeWithTheWalkInEveryOrder)
{
    {
        auto table = openUsers("users");
        for (int i = 0; i < 40; ++i) {
            table->Insert();
            table->FieldByName("User Name").SetAsString((i % 3 ? "u" : "U") + std::to_string(i));
            table->FieldByName("Real Name").SetAsString("Real " + std::to_string(i % 4));
            table->FieldByName("Access").SetAsInteger(i % 10);
            table->Post();
        }
    }
    auto table = openUsers("users");
    for (const char *index : {"User Name", "Real Name", "Access;User Name", ""}) {
        for (const char *filter : {"", "[User Name]<>'master'"}) {
            SCOPED_TRACE(std::string(index) + " / " + filter);
            table->SetIndexFieldNames(index);
            table->SetFilter(filter);
            table->SetFiltered(*filter != 0);
            std::vector<long long> walk;
            for (table->First(); !table->Eof(); table->Next()) {
                walk.push_back(table->FieldByName("UserId").AsInteger());
                EXPECT_EQ(table->RecNo(), int(walk.size()));
            }
            ASSERT_EQ(table->RecordCount(), int(walk.size()));
            std::vector<long long> read;
            for (int first = 0; first < int(walk.size()); first += 7)
                for (const TRowText &row : table->ReadRows(first, 7))
                    read.push_back(row.RowId);
            EXPECT_EQ(read, walk);
            for (int place : {int(walk.size()), 1, 17, 3}) {
                table->SetRecNo(place);
                EXPECT_EQ(table->FieldByName("UserId").AsInteger(), walk[std::size_t(place - 1)]);
                EXPECT_EQ(table->RecNo(), place);
            }
        }
    }
}

TEST_F(PgEngineTest, InsertAssignsUserIdsAndNoAccessByDefault)
{
    auto table = openUsers("users");
    table->Last();
    const long long last = table->FieldByName("UserId").AsInteger();
    table->Insert();
    table->FieldByName("User Name").SetAsString("new");
    table->Post();
    ASSERT_TRUE(table->FindKey("new"));
    EXPECT_GT(table->FieldByName("UserId").AsInteger(), last);
    EXPECT_EQ(table->FieldByName("Access").AsInteger(), kNoAccess);
}

TEST_F(PgEngineTest, ADuplicateUserNameIsAKeyViolation)
{
    auto table = openUsers("users");
    table->Insert();
    table->FieldByName("User Name").SetAsString("amy");
    expectError(TDBErrorCode::KeyViolation, [&] { table->Post(); });
    table->Cancel();
    table->SetFiltered(false);
    EXPECT_EQ(table->RecordCount(), int(SampleUsers().size()));
}

TEST_F(PgEngineTest, PasswordsReadBackByteForByte)
{
    auto table = openUsers("users");
    for (const UserRow &user : SampleUsers()) {
        SCOPED_TRACE(user.name);
        ASSERT_TRUE(table->FindKey(user.name));
        EXPECT_EQ(table->FieldByName("Password").AsString(), user.password);
        EXPECT_EQ(table->FieldByName("Real Name").AsString(), user.realName);
    }
}

TEST_F(PgEngineTest, AProtectedTableOpensOnlyWithItsPassword)
{
    makeUsers("secret", SampleUsers(), std::string("k\0y", 3));
    expectError(TDBErrorCode::InvalidPassword, [&] { openUsers("secret"); });
    {
        SessionPassword wrong("k");
        expectError(TDBErrorCode::InvalidPassword, [&] { openUsers("secret"); });
    }
    SessionPassword right(std::string("k\0y", 3));
    EXPECT_EQ(names(*openUsers("secret")), SampleOrders().front().expected);
}

TEST_F(PgEngineTest, APostOverAnotherConnectionsChangeIsRefused)
{
    auto table = openUsers("users");
    ASSERT_TRUE(table->FindKey("amy"));
    table->Edit();
    table->FieldByName("Real Name").SetAsString("mine");

    auto other = openUsers("users");
    ASSERT_TRUE(other->FindKey("amy"));
    other->Edit();
    other->FieldByName("Access").SetAsInteger(9);
    other->Post();

    expectError(TDBErrorCode::RecordChanged, [&] { table->Post(); });
    EXPECT_EQ(table->State(), dsEdit);
    other->Refresh();
    EXPECT_EQ(other->FieldByName("Real Name").AsString(), "Pond, Amy") << "nothing was written";

    ASSERT_TRUE(other->FindKey("amy"));
    other->Delete();
    expectError(TDBErrorCode::RecordDeleted, [&] { table->Post(); });
}

TEST_F(PgEngineTest, MissingTablesAndServersAreEngineErrors)
{
    expectError(TDBErrorCode::TableNotFound, [&] { openUsers("nothing"); });
    expectError(TDBErrorCode::TableExists, [&] {
        CreateServerTable(uri_, "users", UsersTableDef(), std::nullopt, TKdfLimit::Min);
    });
    // No server listens on a socket directory that does not exist.
    TDatabase nowhere;
    nowhere.SetDatabaseName("dbNowhere");
    nowhere.SetDriverName("STANDARD");
    nowhere.Params().Add("PATH=postgresql:///db?host=/nonexistent-gatehold-socket-dir");
    nowhere.Open();
    TTable table;
    table.SetDatabaseName("dbNowhere");
    table.SetTableName("users");
    expectError(TDBErrorCode::IOError, [&] { table.Open(); });
}

TEST_F(PgEngineTest, MessagesNameTheServerTableWithoutAPassword)
{
    TDatabase database;
    database.SetDatabaseName("dbWithPassword");
    database.SetDriverName("STANDARD");
    database.Params().Add("PATH=" + uri_ + "&password=hunter2");
    database.Open();
    TTable table;
    table.SetDatabaseName("dbWithPassword");
    table.SetTableName("users");
    table.Open();
    EXPECT_EQ(table.FileName().find("hunter2"), std::string::npos) << table.FileName();
    EXPECT_TRUE(table.FileName().ends_with("#users")) << table.FileName();
    EXPECT_TRUE(table.FileName().starts_with("postgresql://")) << table.FileName();
}

} // namespace
