// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// Tables made with their first rows, and copied from one engine to the
// other: whole or not at all, with their ids and their table password.

#include "DataFixture.h"
#include "SharedPgServer.h"

#include <DBErrors.h>
#include <UsersTable.h>
#include <UsersTableFile.h>

#include <map>
#include <stdexcept>

namespace gatehold::testing {
namespace {

class CopyTableTest : public EngineTest {
protected:
    // A place on the other engine than the test's own.
    TTableLocation elsewhere(const std::string &name)
    {
        if (onServer())
            return {dir_.path().toStdString(), name};
        return {SharedPgServer().CreateDatabase(), name};
    }
    TTableLocation here(const std::string &name) const { return {location_, name}; }

    // "User Name" -> (UserId, Password, Real Name, Access) of every row.
    static std::map<std::string, std::tuple<long long, std::string, std::string, long long>>
    rows(TTable &table)
    {
        std::map<std::string, std::tuple<long long, std::string, std::string, long long>> all;
        for (table.First(); !table.Eof(); table.Next())
            all[table.FieldByName("User Name").AsString()] = {
                table.FieldByName("UserId").AsInteger(), table.FieldByName("Password").AsString(),
                table.FieldByName("Real Name").AsString(), table.FieldByName("Access").AsInteger()};
        return all;
    }

    static std::unique_ptr<TUsersTableFile> open(const TTableLocation &table,
                                                 const std::optional<std::string> &password)
    {
        return std::make_unique<TUsersTableFile>(table, password);
    }
};

TEST_P(CopyTableTest, ACopyHoldsTheSameRowsIdsAndTablePasswordAndNumbersNewRowsAfterThem)
{
    makeUsers("users.db", SampleUsers(), "table-pw");
    auto key = std::make_unique<SessionPassword>(TEncipheredPassword("table-pw"));
    {
        // A gap in the ids, and a last id that is no longer there: ids are
        // copied as they are, not renumbered.
        auto table = openUsers();
        ASSERT_TRUE(table->FindKey("amy"));
        table->Delete();
        table->Insert();
        table->FieldByName("User Name").SetAsString("newest");
        table->Post();
        ASSERT_TRUE(table->FindKey("newest"));
        table->Delete();
    }
    auto source = openUsers();
    const auto expected = rows(*source);
    source->Close();

    const TTableLocation copy = elsewhere("copy.db");
    EXPECT_EQ(CopyTable(here("users.db"), copy, UsersTableDef()), 4);
    EXPECT_TRUE(IsTableProtected(copy));
    EXPECT_EQ(CheckTable(copy, UsersTableDef()), std::vector<std::string>());

    auto copied = open(copy, "table-pw");
    EXPECT_EQ(rows(copied->Table()), expected);
    // The next id follows the highest one in the copy.
    copied->Users().AddUser({"later", "Later", "pw", 5});
    ASSERT_TRUE(copied->Table().FindKey("later"));
    EXPECT_EQ(copied->Table().FieldByName("UserId").AsInteger(), 6);
    copied.reset();
    key.reset();

    // The verifier came along: another password does not open the copy.
    try {
        open(copy, "not-it");
        ADD_FAILURE() << "a wrong table password opened the copy";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.ErrorCode(), TDBErrorCode::InvalidPassword);
    }
}

TEST_P(CopyTableTest, AnExistingTableIsNeverOverwritten)
{
    makeUsers("users.db", SampleUsers());
    const TTableLocation copy = elsewhere("copy.db");
    CreateUsersTable(copy, std::nullopt, {{"kept", "Kept", "k", 0}}, TKdfLimit::Min);
    try {
        CopyTable(here("users.db"), copy, UsersTableDef());
        ADD_FAILURE() << "the copy went over an existing table";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.ErrorCode(), TDBErrorCode::TableExists);
    }
    auto kept = open(copy, std::nullopt);
    EXPECT_EQ(kept->Table().RecordCount(), 1);
    EXPECT_TRUE(kept->Table().FindKey("kept"));
}

TEST_P(CopyTableTest, ADamagedSourceIsRefusedAndNothingIsMade)
{
    // An empty password would come out as "", which an empty typed
    // password matches; the copy must not turn a locked row into an open one.
    makeUsers("users.db", SampleUsers());
    writeNull("users.db", "Password", "BLOB", "\"User Name\" = 'amy'");
    const TTableLocation copy = elsewhere("copy.db");
    try {
        CopyTable(here("users.db"), copy, UsersTableDef());
        ADD_FAILURE() << "a damaged table was copied";
    } catch (const EDatabaseError &e) {
        EXPECT_NE(std::string(e.what()).find("Password"), std::string::npos) << e.what();
    }
    try {
        CheckTable(copy, UsersTableDef());
        ADD_FAILURE() << "a table was left behind";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.ErrorCode(), TDBErrorCode::TableNotFound);
    }
}

TEST_P(CopyTableTest, ATableMadeWithItsFirstRowsIsWholeOrNotThere)
{
    const std::vector<TUserEntry> users = {{"one", "One", "1", 0}, {"two", "Two", "2", 5}};
    CreateUsersTable(here("whole.db"), std::nullopt, users, TKdfLimit::Min);
    EXPECT_EQ(names(*openUsers("whole.db")), (std::vector<std::string>{"one", "two"}));

    // The second row breaks the unique name: the first must not remain,
    // nor the table.
    const std::vector<TUserEntry> twice = {{"one", "One", "1", 0}, {"one", "Again", "2", 5}};
    EXPECT_THROW(CreateUsersTable(here("half.db"), std::nullopt, twice, TKdfLimit::Min),
                 EDBEngineError);
    try {
        openUsers("half.db");
        ADD_FAILURE() << "a half-made table is there";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.ErrorCode(), TDBErrorCode::TableNotFound);
    }
    // The name is free for a table made whole.
    CreateUsersTable(here("half.db"), std::nullopt, users, TKdfLimit::Min);
    EXPECT_EQ(openUsers("half.db")->RecordCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, CopyTableTest, ::testing::Values(Engine::File, Engine::Server),
                         EngineName);

} // namespace
} // namespace gatehold::testing
