// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "DataFixture.h"

#include <DBErrors.h>

using namespace gatehold;
using namespace gatehold::testing;

namespace {

// The sample users gain "o'hara" so that a quote inside a value can be tested. Filtering is on
// from the start, so each SetFilter takes effect at once.
class FilterTest : public DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        std::vector<UserRow> users = SampleUsers();
        users.push_back({"o'hara", "O'Hara, Scarlett", 5, "x"});
        makeUsers("users.db", users);
        table_ = openUsers();
        // With Filtered on and no filter yet, every row still shows; a filter of blanks behaves
        // the same way.
        table_->SetFiltered(true);
    }

    std::unique_ptr<TTable> table_;
};

struct FilterCase {
    const char *filter;
    std::vector<std::string> expected; // in "User Name" order
};

TEST_F(FilterTest, ExpressionsSelectTheRows)
{
    // Results are in bytewise name order, so "Bob" comes before "amy". In the OR/AND case, AND
    // binds first: Access=3 (Bob, amy) OR (Access=10 AND name 'amy'), which matches no one, since
    // zed has 10. In the injection case the whole quoted text is the single value x' OR '1'='1,
    // which names no user.
    const FilterCase cases[] = {
        {"[User Name]<>'master'", {"Bob", "amy", "carl", "o'hara", "zed"}},
        {"[User Name] = 'master'", {"master"}},
        {"[User Name]='Master'", {}}, // exact case
        {"[Access] < 3", {"master"}},
        {"[Access] <= 3", {"Bob", "amy", "master"}},
        {"[Access] > 5", {"carl", "zed"}},
        {"[Access] >= 9.5", {"zed"}},
        {"[Access] = '3'", {"Bob", "amy"}}, // a quoted number still compares as a number
        {"Access = -1", {}},
        {"[Access] = 3 AND [User Name] <> 'amy'", {"Bob"}},
        {"[Access] = 0 or [Access] = 10", {"master", "zed"}},
        {"NOT [Access] = 3", {"carl", "master", "o'hara", "zed"}},
        {"not ([Access] = 3 OR [Access] = 10) AND [User Name] <> 'master'", {"carl", "o'hara"}},
        {"[Access] = 3 OR [Access] = 10 AND [User Name] = 'amy'", {"Bob", "amy"}}, // AND binds first
        {"[User Name] = 'o''hara'", {"o'hara"}},
        {"[Real Name] > 'P'", {"amy", "carl"}},
        {"[User Name] = 'x'' OR ''1''=''1'", {}}, // a value stays a value
        {"  ", {"Bob", "amy", "carl", "master", "o'hara", "zed"}},
    };
    for (const FilterCase &c : cases) {
        SCOPED_TRACE(c.filter);
        table_->SetFilter(c.filter);
        EXPECT_EQ(names(*table_), c.expected);
        // RecordCount counts only the rows that the filter lets through.
        EXPECT_EQ(table_->RecordCount(), int(c.expected.size()));
    }
}

TEST_F(FilterTest, HiddenRowsAreNotFoundAndComeBackWhenTheFilterIsOff)
{
    table_->SetFilter("[User Name]<>'master'");
    EXPECT_FALSE(table_->FindKey("master"));
    EXPECT_TRUE(table_->FindKey("zed"));
    // Last lands on the last row the filter shows.
    table_->Last();
    EXPECT_EQ(table_->FieldByName("User Name").AsString(), "zed");

    table_->SetFiltered(false);
    EXPECT_TRUE(table_->FindKey("master"));
    EXPECT_EQ(table_->RecordCount(), 6);
    table_->SetFiltered(true);
    // An empty filter with Filtered on shows all six rows again.
    table_->SetFilter("");
    EXPECT_EQ(table_->RecordCount(), 6);
}

TEST_F(FilterTest, FilterSetBeforeOpeningAppliesWhenOpened)
{
    // Filtered and Filter are set before Open and are applied when the table opens. The first
    // visible row is "Bob", because "master" is hidden.
    auto table = std::make_unique<TTable>();
    table->SetDatabaseName("dbTest");
    table->SetTableName("users.db");
    table->SetIndexFieldNames("User Name");
    table->SetFiltered(true);
    table->SetFilter("[User Name]<>'master'");
    table->Open();
    EXPECT_EQ(table->RecordCount(), 5);
    EXPECT_EQ(table->FieldByName("User Name").AsString(), "Bob");
}

struct MalformedCase {
    const char *filter;
    const char *where; // expected in the message
};

TEST_F(FilterTest, MalformedExpressionsNameThePositionAndKeepTheOldFilter)
{
    table_->SetFilter("[Access] = 3");
    // Positions count characters from 1. "[User Name]<>" has 13 characters, so position 14 is just
    // past the end, where a value was expected. In "[Access] = 3x", the '3' is at 12 and the 'x'
    // at 13.
    const MalformedCase cases[] = {
        {"[User Name]<>", "position 14: expected a quoted text or a number"},
        {"[User Name] 'master'", "position 13: expected a comparison operator"},
        {"[User Name <> 'master'", "position 1: expected ']'"},
        {"[User Name] <> 'master", "position 16: text not closed"},
        {"([Access] = 3", "position 14: expected ')'"},
        {"[Access] = 3 AND", "position 17: expected a field name"},
        {"[Access] = 3 [Access] = 4", "position 14: expected AND, OR or the end"},
        {"[Access] = 3x", "position 13: expected a blank or an operator"},
        {"[] = 1", "position 1: expected a field name inside"},
        {"[Access] == 3", "position 11: expected a quoted text or a number"},
        {"[Login] = 'x'", "position 1: field 'Login' not found"},
        {"[Access] = 'high'", "field 'Access' holds numbers"},
        {"[Access] <> 'nan'", "field 'Access' holds numbers"}, // no number, though from_chars reads it
        {"[Access] = 99999999999999999999", "position 12: number out of range"},
    };
    for (const MalformedCase &c : cases) {
        SCOPED_TRACE(c.filter);
        try {
            table_->SetFilter(c.filter);
            ADD_FAILURE() << "accepted";
        } catch (const EDatabaseError &e) {
            EXPECT_NE(e.Message().find(c.where), std::string::npos) << e.Message();
        }
        // After each rejected filter the previous one still holds: two rows, Bob and amy, with
        // access 3.
        EXPECT_EQ(table_->Filter(), "[Access] = 3");
        EXPECT_EQ(table_->RecordCount(), 2);
    }
}

TEST_F(FilterTest, DeepNestingIsRefusedNotACrash)
{
    // Each of these three shapes must end in an EDatabaseError: 100000 nested parentheses, a chain
    // of 5001 ORed comparisons, and 30000 stacked NOTs.
    const std::string deep = std::string(100000, '(') + "[Access] = 3" + std::string(100000, ')');
    EXPECT_THROW(table_->SetFilter(deep), EDatabaseError);
    std::string longChain = "[Access] = 1";
    for (int i = 0; i < 5000; ++i)
        longChain += " OR [Access] = 1";
    EXPECT_THROW(table_->SetFilter(longChain), EDatabaseError);
    // Thirty thousand "NOT " make 120000 characters, the size given here before the clear.
    std::string nots(30000 * 4, ' ');
    nots.clear();
    for (int i = 0; i < 30000; ++i)
        nots += "NOT ";
    EXPECT_THROW(table_->SetFilter(nots + "[Access] = 1"), EDatabaseError);
}

} // namespace
