// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "DataFixture.h"

#include <DBErrors.h>

#include <functional>

using namespace gatehold;
using namespace gatehold::testing;

namespace {

// Every case runs on a table file and on a server table.
class TableTest : public EngineTest {
protected:
    // The base SetUp runs first, then a fresh users.db with the sample rows is made, so every test
    // starts from the same five rows on both engines.
    void SetUp() override
    {
        EngineTest::SetUp();
        makeUsers("users.db", SampleUsers());
    }
};

TEST_P(TableTest, EachIndexGivesItsOrderBothWays)
{
    auto table = openUsers();
    for (const OrderCase &c : SampleOrders()) {
        SCOPED_TRACE(c.index);
        // Changing the index reorders the whole walk, forwards and backwards.
        table->SetIndexFieldNames(c.index);
        EXPECT_EQ(names(*table), c.expected);
        EXPECT_EQ(namesBackwards(*table),
                  std::vector<std::string>(c.expected.rbegin(), c.expected.rend()));
    }
}

TEST_P(TableTest, BofAndEofFollowTheCursor)
{
    auto table = openUsers();
    // Right after the open the cursor is on the first row, so Bof is already true.
    EXPECT_TRUE(table->Bof());
    EXPECT_FALSE(table->Eof());
    table->Next();
    EXPECT_FALSE(table->Bof());
    table->Last();
    EXPECT_TRUE(table->Eof());
    // Next past the last row only keeps Eof true and leaves the cursor on "zed".
    table->Next(); // past the end: stays on the last row
    EXPECT_EQ(table->FieldByName("User Name").AsString(), "zed");
    // In user-name order the rows are Bob, amy, carl, master and zed, so Prior from zed gives
    // master and clears Eof.
    table->Prior();
    EXPECT_FALSE(table->Eof());
    EXPECT_EQ(table->FieldByName("User Name").AsString(), "master");
}

TEST_P(TableTest, FieldsReadBackByteForByte)
{
    auto table = openUsers();
    for (const UserRow &user : SampleUsers()) {
        SCOPED_TRACE(user.name);
        ASSERT_TRUE(table->FindKey(user.name));
        EXPECT_EQ(table->FieldByName("User Name").AsString(), user.name);
        EXPECT_EQ(table->FieldByName("Real Name").AsString(), user.realName);
        EXPECT_EQ(table->FieldByName("Password").AsString(), user.password);
        EXPECT_EQ(table->FieldByName("Access").AsInteger(), user.access);
        // Field lookup ignores case, and an integer read as a string gives its decimal form.
        EXPECT_EQ(table->FieldByName("access").AsString(), std::to_string(user.access));
    }
}

TEST_P(TableTest, FindKeyIsExactAndLeavesTheCursorWhenNothingMatches)
{
    auto table = openUsers();
    ASSERT_TRUE(table->FindKey("carl"));
    // The values differ in case, add a space, cut the name short, are empty, or carry quotes; the
    // last would match every row if it were pasted into a query, so finding nothing shows it is
    // compared as a value.
    for (const char *absent : {"Carl", "carl ", "car", "", "carl' OR '1'='1"}) {
        SCOPED_TRACE(absent);
        EXPECT_FALSE(table->FindKey(absent));
        EXPECT_EQ(table->FieldByName("User Name").AsString(), "carl");
    }
}

TEST_P(TableTest, FindKeySearchesTheFirstFieldOfTheIndexInForce)
{
    auto table = openUsers("users.db", "Real Name");
    // Under the Real Name index the key is a real name, so a user name finds nothing.
    EXPECT_FALSE(table->FindKey("amy"));
    ASSERT_TRUE(table->FindKey("Pond, Amy"));
    EXPECT_EQ(table->FieldByName("User Name").AsString(), "amy");

    table->SetIndexFieldNames("Access;User Name");
    // Two users have access level 3; with user name as the second index field, Bob comes first.
    ASSERT_TRUE(table->FindKey(3LL)); // the first of the two at level 3, by name
    EXPECT_EQ(table->FieldByName("User Name").AsString(), "Bob");
    // The text "10" is turned into an integer for the Access field, and "ten" cannot be turned, so
    // it is an error and not a failed search.
    EXPECT_TRUE(table->FindKey("10"));
    EXPECT_EQ(table->FieldByName("User Name").AsString(), "zed");
    EXPECT_THROW(table->FindKey("ten"), EDatabaseError);

    // With no index in force there is no key field, so FindKey is refused.
    table->SetIndexFieldNames("");
    EXPECT_THROW(table->FindKey("amy"), EDatabaseError);
}

TEST_P(TableTest, ChangingTheIndexKeepsTheCurrentRow)
{
    auto table = openUsers();
    ASSERT_TRUE(table->FindKey("master"));
    // The cursor stays on master's row, and Next goes on from master's place in real-name order.
    table->SetIndexFieldNames("Real Name");
    EXPECT_EQ(table->FieldByName("User Name").AsString(), "master");
    table->Next(); // the row after "Master" by real name
    EXPECT_EQ(table->FieldByName("User Name").AsString(), "amy");
}

TEST_P(TableTest, UnknownIndexFieldIsRefusedAndTheOldIndexStays)
{
    auto table = openUsers();
    try {
        // Access exists but Login does not, and the whole change is refused.
        table->SetIndexFieldNames("Access;Login");
        FAIL() << "no error";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.ErrorCode(), TDBErrorCode::MissingField);
        EXPECT_NE(e.Message().find("'Login'"), std::string::npos) << e.Message();
    }
    EXPECT_EQ(table->IndexFieldNames(), "User Name");
    EXPECT_EQ(names(*table).front(), "Bob");
}

TEST_P(TableTest, EditPostWritesOneRowThatAnotherConnectionSees)
{
    auto table = openUsers();
    ASSERT_TRUE(table->FindKey("amy"));
    table->Edit();
    EXPECT_EQ(table->State(), dsEdit);
    // The six bytes include a zero byte first and high bytes at the end, which are kept unchanged.
    const std::string bytes("\0new\x01\xfe", 6);
    table->FieldByName("Password").SetAsString(bytes);
    // The text "7" is turned into the integer 7 for the Access field.
    table->FieldByName("Access").SetAsString("7");
    EXPECT_EQ(table->FieldByName("Password").AsString(), bytes); // the edit buffer
    table->Post();
    EXPECT_EQ(table->State(), dsBrowse);

    // A second open reads the committed row, not the first table's buffer.
    auto other = openUsers();
    ASSERT_TRUE(other->FindKey("amy"));
    EXPECT_EQ(other->FieldByName("Password").AsString(), bytes);
    EXPECT_EQ(other->FieldByName("Access").AsInteger(), 7);
    ASSERT_TRUE(other->FindKey("carl"));
    EXPECT_EQ(other->FieldByName("Access").AsInteger(), 9); // nothing else changed
}

// Reading a new row back can fail after it was committed (here another
// program renamed a field the read names, not one the insert names); a
// second Post must not write the row again.
TEST_P(TableTest, ACommittedInsertLeavesInsertStateEvenWhenReadingItBackFails)
{
    auto table = openUsers();
    // After the open, the Password column is renamed, a column the read-back names but the insert
    // does not, so the insert commits and reading it back fails.
    execElsewhere("users.db", "ALTER TABLE {table} RENAME COLUMN \"Password\" TO \"Secret\"");
    table->Insert();
    table->FieldByName("User Name").SetAsString("new");
    table->FieldByName("Access").SetAsInteger(4);
    // Post still ends in browse with the values that were typed, including the new UserId 6, and
    // the failed read-back does not throw.
    table->Post();
    EXPECT_EQ(table->State(), dsBrowse);
    EXPECT_EQ(table->FieldByName("User Name").AsString(), "new");
    EXPECT_EQ(table->FieldByName("Access").AsInteger(), 4);
    EXPECT_EQ(table->FieldByName("UserId").AsInteger(), 6);
    // The state is already browse, so a second Post is refused and cannot write the row twice.
    EXPECT_THROW(table->Post(), EDatabaseError); // nothing left to post
    execElsewhere("users.db", "ALTER TABLE {table} RENAME COLUMN \"Secret\" TO \"Password\"");
    auto other = openUsers();
    // Six rows means the insert was written exactly once.
    EXPECT_EQ(other->RecordCount(), 6);
    ASSERT_TRUE(other->FindKey("new"));
    EXPECT_EQ(other->FieldByName("Access").AsInteger(), 4);
}

TEST_P(TableTest, CancelDropsTheEditAndTheInsert)
{
    auto table = openUsers();
    ASSERT_TRUE(table->FindKey("zed"));
    table->Edit();
    table->FieldByName("Real Name").SetAsString("changed");
    table->Cancel();
    EXPECT_EQ(table->State(), dsBrowse);
    // Cancel puts back the stored real name.
    EXPECT_EQ(table->FieldByName("Real Name").AsString(), "Brown, Zed");

    table->Insert();
    table->FieldByName("User Name").SetAsString("ghost");
    table->Cancel();
    EXPECT_EQ(table->RecordCount(), 5);
    // Cancelling the insert returns the cursor to zed, the row it was on before Insert.
    EXPECT_EQ(table->FieldByName("User Name").AsString(), "zed");
}

TEST_P(TableTest, InsertAssignsAUniqueUserIdAndNoAccessByDefault)
{
    auto table = openUsers();
    int highest = 0;
    // The highest UserId already in use is found by walking every row.
    for (table->First(); !table->Eof(); table->Next())
        highest = std::max(highest, table->FieldByName("UserId").AsInteger());

    table->Insert();
    // UserId reads 0 and Access is NULL until Post, which fills in the id and Access 10.
    EXPECT_EQ(table->FieldByName("UserId").AsInteger(), 0); // not assigned yet
    EXPECT_TRUE(table->FieldByName("Access").IsNull());
    table->FieldByName("User Name").SetAsString("newbie");
    table->Post();
    EXPECT_EQ(table->FieldByName("User Name").AsString(), "newbie"); // the new row is current
    EXPECT_GT(table->FieldByName("UserId").AsInteger(), highest);
    EXPECT_EQ(table->FieldByName("Access").AsInteger(), 10);
    EXPECT_EQ(table->FieldByName("Password").AsString(), "");

    table->Edit();
    // The UserId field cannot be written, even in edit.
    EXPECT_THROW(table->FieldByName("UserId").SetAsInteger(1), EDatabaseError);
}

TEST_P(TableTest, DuplicateUserNameIsAKeyViolationAndChangesNothing)
{
    auto table = openUsers();
    table->Insert();
    table->FieldByName("User Name").SetAsString("amy");
    table->FieldByName("Real Name").SetAsString("Another Amy");
    try {
        table->Post();
        FAIL() << "duplicate accepted";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.ErrorCode(), TDBErrorCode::KeyViolation);
    }
    // The refused row stays in insert with what was typed, so it can be corrected and posted.
    EXPECT_EQ(table->State(), dsInsert); // the row is still there to correct
    auto other = openUsers();
    EXPECT_EQ(other->RecordCount(), 5);
    ASSERT_TRUE(other->FindKey("amy"));
    EXPECT_EQ(other->FieldByName("Real Name").AsString(), "Pond, Amy");
    // Keys compare with case, so "Amy" is a different name from "amy" and is accepted.
    table->FieldByName("User Name").SetAsString("Amy"); // another case is another name
    table->Post();
    EXPECT_EQ(table->RecordCount(), 6);

    // Renaming onto an existing name is refused the same way.
    ASSERT_TRUE(table->FindKey("zed"));
    table->Edit();
    table->FieldByName("User Name").SetAsString("carl");
    EXPECT_THROW(table->Post(), EDBEngineError);
    table->Cancel();
    // Byte order puts upper-case names first, and Cancel kept "zed" as it was.
    EXPECT_EQ(names(*table),
              (std::vector<std::string>{"Amy", "Bob", "amy", "carl", "master", "zed"}));
}

TEST_P(TableTest, DeleteMovesToTheNextRowOrElseThePrior)
{
    auto table = openUsers();
    ASSERT_TRUE(table->FindKey("carl"));
    // Deleting carl moves the cursor to the next row, master.
    table->Delete();
    EXPECT_EQ(table->FieldByName("User Name").AsString(), "master");
    table->Last();
    // Deleting the last row, zed, moves the cursor back to master, which is now last, so Eof is
    // true.
    table->Delete();
    EXPECT_EQ(table->FieldByName("User Name").AsString(), "master");
    EXPECT_TRUE(table->Eof());
    EXPECT_EQ(names(*table), (std::vector<std::string>{"Bob", "amy", "master"}));

    while (!table->IsEmpty())
        table->Delete();
    EXPECT_EQ(table->RecordCount(), 0);
    EXPECT_TRUE(table->Bof());
    EXPECT_TRUE(table->Eof());
    // On an empty table a field reads as empty text, and a further Delete is refused.
    EXPECT_EQ(table->FieldByName("User Name").AsString(), "");
    EXPECT_THROW(table->Delete(), EDatabaseError);
}

TEST_P(TableTest, EditOnAnEmptyTableStartsAnInsert)
{
    makeUsers("empty.db", {});
    auto table = openUsers("empty.db");
    // There is no row to edit, so Edit switches to insert.
    table->Edit();
    EXPECT_EQ(table->State(), dsInsert);
}

TEST_P(TableTest, RefreshSeesWhatAnotherConnectionWrote)
{
    auto table = openUsers();
    ASSERT_TRUE(table->FindKey("amy"));
    auto other = openUsers();
    ASSERT_TRUE(other->FindKey("amy"));
    other->Edit();
    other->FieldByName("Real Name").SetAsString("Amy Williams");
    other->Post();

    // The first table keeps the value it read until Refresh.
    EXPECT_EQ(table->FieldByName("Real Name").AsString(), "Pond, Amy");
    table->Refresh();
    EXPECT_EQ(table->FieldByName("Real Name").AsString(), "Amy Williams");

    // A row deleted elsewhere: Refresh moves on; editing it is refused.
    other->Delete();
    // The row was deleted elsewhere, so Edit is refused; Refresh then moves on to the next row,
    // carl.
    EXPECT_THROW(table->Edit(), EDBEngineError);
    table->Refresh();
    EXPECT_EQ(table->FieldByName("User Name").AsString(), "carl");
}

TEST_P(TableTest, PostingARowDeletedElsewhereIsRefusedEvenWithoutChanges)
{
    // The unchanged case shows that a row deleted elsewhere is caught even when Post has nothing
    // new to write.
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "changed" : "unchanged");
        const std::string file = changed ? "changed.db" : "unchanged.db";
        makeUsers(file, SampleUsers());
        auto table = openUsers(file);
        ASSERT_TRUE(table->FindKey("amy"));
        table->Edit();
        if (changed)
            table->FieldByName("Real Name").SetAsString("lost");
        auto other = openUsers(file);
        ASSERT_TRUE(other->FindKey("amy"));
        other->Delete();
        try {
            table->Post();
            ADD_FAILURE() << "posted";
        } catch (const EDBEngineError &e) {
            EXPECT_EQ(e.ErrorCode(), TDBErrorCode::RecordDeleted);
        }
        // After the refusal the table stays in edit, and Cancel returns it to a table without amy.
        EXPECT_EQ(table->State(), dsEdit);
        table->Cancel();
        EXPECT_FALSE(table->IsEmpty());
        EXPECT_EQ(names(*table), (std::vector<std::string>{"Bob", "carl", "master", "zed"}));
    }
}

// Two users edit one row: the second post finds it no longer as its edit
// found it, and writes nothing; what either typed into other fields or rows
// is not a conflict.
TEST_P(TableTest, APostOverAnotherUsersChangeIsRefusedAndKeepsWhatWasTyped)
{
    // The field the other user writes, and in whose row; conflict says whether the first user's
    // Post must fail.
    struct Case {
        const char *what;
        const char *otherField; // what the other user writes, in amy's row or another
        const char *otherUser;
        bool conflict;
    };
    const Case cases[] = {
        {"the same field", "Real Name", "amy", true},
        {"another field of the row", "Access", "amy", true},
        {"the password", "Password", "amy", true},
        {"another row", "Real Name", "carl", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The file name is made from the user and field, so each case gets a fresh file.
        const std::string file = std::string("conflict-") + c.otherUser + c.otherField + ".db";
        makeUsers(file, SampleUsers());
        auto table = openUsers(file);
        ASSERT_TRUE(table->FindKey("amy"));
        table->Edit();
        table->FieldByName("Real Name").SetAsString("mine");

        auto other = openUsers(file);
        ASSERT_TRUE(other->FindKey(c.otherUser));
        other->Edit();
        // Access is an integer field, so it is set as an integer; the other fields take text.
        if (std::string(c.otherField) == "Access")
            other->FieldByName("Access").SetAsInteger(9);
        else
            other->FieldByName(c.otherField).SetAsString("theirs");
        other->Post();

        // A change to another row is no conflict, so Post just writes.
        if (!c.conflict) {
            table->Post();
            EXPECT_EQ(table->FieldByName("Real Name").AsString(), "mine");
            continue;
        }
        try {
            table->Post();
            ADD_FAILURE() << "posted over the other user's change";
        } catch (const EDBEngineError &e) {
            EXPECT_EQ(e.ErrorCode(), TDBErrorCode::RecordChanged);
            EXPECT_NE(std::string(e.what()).find("changed by another user"), std::string::npos);
        }
        EXPECT_EQ(table->State(), dsEdit);
        // The refused Post keeps the typed value in the edit buffer.
        EXPECT_EQ(table->FieldByName("Real Name").AsString(), "mine") << "what was typed stays";
        ASSERT_TRUE(other->FindKey("amy"));
        other->Refresh();
        // The other table re-reads amy's row and still finds no "mine" in it.
        EXPECT_NE(other->FieldByName("Real Name").AsString(), "mine") << "nothing was written";

        // Cancel and read again: the other user's change is there, and an
        // edit that starts from it posts.
        table->Cancel();
        // Refresh reads the other user's version, so the new edit starts from it and posts.
        table->Refresh();
        table->Edit();
        table->FieldByName("Real Name").SetAsString("mine, again");
        table->Post();
        other->Refresh();
        EXPECT_EQ(other->FieldByName("Real Name").AsString(), "mine, again");
    }
}

TEST_P(TableTest, MovingPostsAChangedRowAndCancelsAnUnchangedOne)
{
    auto table = openUsers();
    ASSERT_TRUE(table->FindKey("amy"));
    table->Edit();
    table->FieldByName("Real Name").SetAsString("Posted by Next");
    // Moving off a changed row posts it, leaving the table in browse.
    table->Next();
    EXPECT_EQ(table->State(), dsBrowse);
    ASSERT_TRUE(table->FindKey("amy"));
    EXPECT_EQ(table->FieldByName("Real Name").AsString(), "Posted by Next");

    table->Insert();
    // An untouched new row is dropped on moving, so the count stays at five.
    table->First(); // an untouched new row is dropped, not written
    EXPECT_EQ(table->RecordCount(), 5);
}

TEST_P(TableTest, WritesNeedEditOrInsertState)
{
    auto table = openUsers();
    // In browse, both a field write and Post are refused.
    EXPECT_THROW(table->FieldByName("Real Name").SetAsString("x"), EDatabaseError);
    EXPECT_THROW(table->Post(), EDatabaseError);
    table->Edit();
    // "high" cannot become an integer, so this is a conversion error rather than a state error.
    EXPECT_THROW(table->FieldByName("Access").SetAsString("high"), EConvertError);
}

TEST_P(TableTest, UnknownFieldNamesTheField)
{
    auto table = openUsers();
    try {
        table->FieldByName("Pasword");
        FAIL() << "no error";
    } catch (const EDatabaseError &e) {
        EXPECT_NE(e.Message().find("'Pasword'"), std::string::npos) << e.Message();
    }
    // FindField gives null where FieldByName throws an error naming the field.
    EXPECT_EQ(table->FindField("Pasword"), nullptr);
}

TEST_P(TableTest, EveryOperationOnAClosedTableRaises)
{
    auto table = openUsers();
    table->Close();
    const std::vector<std::pair<const char *, std::function<void()>>> operations = {
        {"First", [&] { table->First(); }},
        {"Next", [&] { table->Next(); }},
        {"Prior", [&] { table->Prior(); }},
        {"Last", [&] { table->Last(); }},
        {"Eof", [&] { table->Eof(); }},
        {"Bof", [&] { table->Bof(); }},
        {"Edit", [&] { table->Edit(); }},
        {"Insert", [&] { table->Insert(); }},
        {"Post", [&] { table->Post(); }},
        {"Cancel", [&] { table->Cancel(); }},
        {"Delete", [&] { table->Delete(); }},
        {"Refresh", [&] { table->Refresh(); }},
        {"RecordCount", [&] { table->RecordCount(); }},
        {"FieldByName", [&] { table->FieldByName("User Name"); }},
        {"FindKey", [&] { table->FindKey("amy"); }},
    };
    for (const auto &[name, operation] : operations) {
        SCOPED_TRACE(name);
        // Each operation, even the read-only Eof and Bof, raises on a closed table, and the table
        // stays inactive.
        EXPECT_THROW(operation(), EDatabaseError);
    }
    EXPECT_EQ(table->State(), dsInactive);
}

TEST_P(TableTest, ClosedTableSettingsChangeOnlyWhileClosed)
{
    auto table = openUsers();
    // The table's name and database cannot change while it is open, and FileName keeps the old
    // name.
    EXPECT_THROW(table->SetTableName("other.db"), EDatabaseError);
    EXPECT_THROW(table->SetDatabaseName("other"), EDatabaseError);
    EXPECT_EQ(table->FileName(), tableName("users.db"));
    table->Close();
    // A file's name gets the driver's extension; a server table's is as given.
    table->SetTableName(GetParam() == Engine::File ? "users" : "users.db");
    table->Open();
    EXPECT_EQ(table->FileName(), tableName("users.db"));
}

// Every TableTest case runs once with the file engine and once with the server engine.
INSTANTIATE_TEST_SUITE_P(Engines, TableTest, ::testing::Values(Engine::File, Engine::Server),
                         EngineName);

} // namespace
