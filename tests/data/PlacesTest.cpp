// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// Places in the order: RecNo, SetRecNo and ReadRows, which a grid reads rows
// by, must agree with walking the rows one by one, whatever way a place was
// reached and whatever changed meanwhile.

#include "DataFixture.h"

#include <DBErrors.h>
#include <DataSource.h>

#include <QSignalSpy>

#include <random>

using namespace gatehold;
using namespace gatehold::testing;

namespace {

// Many ties in "Real Name" and "Access", so the row id must break them, and
// names whose bytewise order differs from their case-blind one.
std::vector<UserRow> ManyUsers(int n)
{
    std::vector<UserRow> rows;
    for (int i = 0; i < n; ++i)
        rows.push_back({(i % 3 ? "u" : "U") + std::to_string(i * 7919 % n),
                        "Real " + std::to_string(i % 11), i % 10, "pw"});
    return rows;
}

// Every case runs on a table file and on a server table.
class PlacesTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        makeUsers("users.db", ManyUsers(kRows));
        table_ = openUsers();
        ASSERT_EQ(table_->FileName().starts_with("postgresql://"), GetParam() == Engine::Server);
    }

    // UserId of every row, walking from First with Next.
    std::vector<std::string> walk()
    {
        std::vector<std::string> ids;
        for (table_->First(); !table_->Eof(); table_->Next())
            ids.push_back(table_->FieldByName("UserId").AsString());
        return ids;
    }

    // UserId of every row, read in blocks of `block` in the order given by
    // `starts` (places of the blocks' first rows).
    std::vector<std::string> readInBlocks(const std::vector<int> &starts, int block)
    {
        const int userId = fieldIndex("UserId");
        std::vector<std::string> ids(std::size_t(table_->RecordCount()));
        for (int start : starts) {
            const std::vector<TRowText> rows = table_->ReadRows(start, block);
            EXPECT_EQ(int(rows.size()), std::min(block, table_->RecordCount() - start)) << start;
            for (std::size_t i = 0; i < rows.size(); ++i) {
                EXPECT_EQ(std::to_string(rows[i].RowId), rows[i].Values[std::size_t(userId)]);
                ids[std::size_t(start) + i] = rows[i].Values[std::size_t(userId)];
            }
        }
        return ids;
    }

    int fieldIndex(const std::string &name) const
    {
        for (int i = 0; i < table_->FieldCount(); ++i)
            if (table_->Fields(i).FieldName() == name)
                return i;
        return -1;
    }

    std::string userId() const { return table_->FieldByName("UserId").AsString(); }

    static constexpr int kRows = 250;
    std::unique_ptr<TTable> table_;
};

TEST_P(PlacesTest, ReadingBlocksInAnyOrderGivesTheWalkOfEachOrderAndFilter)
{
    const int block = 16;
    std::vector<int> forward, backward, shuffled;
    for (int start = 0; start < kRows; start += block)
        forward.push_back(start);
    backward.assign(forward.rbegin(), forward.rend());
    shuffled = forward;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));

    for (const char *index : {"User Name", "Real Name", "Access;User Name", ""}) {
        for (const char *filter :
             {"", "[Access]>=4 AND [User Name]<>'u7'", "[User Name]<>'u7'", "[Access]<>4"}) {
            SCOPED_TRACE(std::string(index) + " / " + filter);
            table_->SetIndexFieldNames(index);
            table_->SetFilter(filter);
            table_->SetFiltered(*filter != 0);
            const std::vector<std::string> expected = walk();
            std::vector<int> fwd, bwd, mixed;
            for (const auto &[from, to] : {std::pair{&forward, &fwd}, std::pair{&backward, &bwd},
                                           std::pair{&shuffled, &mixed}})
                for (int start : *from)
                    if (start < int(expected.size()))
                        to->push_back(start);
            EXPECT_EQ(readInBlocks(fwd, block), expected);
            EXPECT_EQ(readInBlocks(bwd, block), expected);
            EXPECT_EQ(readInBlocks(mixed, block), expected);
            // Blocks that overlap those read before, and a window past the end.
            EXPECT_EQ(readInBlocks({5, 3, 40, 30}, 11)[35], expected[35]);
            EXPECT_TRUE(table_->ReadRows(int(expected.size()), 5).empty());
            EXPECT_TRUE(table_->ReadRows(-1, 5).empty());
        }
    }
}

// A grid reads its first rows before anything has counted them, and reads
// past the end of the rows it has not counted. Such reads, and RecordCount
// and IsEmpty after them, agree with the walk under every filter, an empty
// one included, and again after another program's inserts and deletes once
// the dataset is refreshed.
TEST_P(PlacesTest, ReadsBeforeAnyCountAgreeWithTheWalkAndSoDoCountsAfterOtherWriters)
{
    const int idField = fieldIndex("UserId");
    const auto ids = [&](const std::vector<TRowText> &rows) {
        std::vector<std::string> out;
        for (const TRowText &row : rows)
            out.push_back(row.Values[std::size_t(idField)]);
        return out;
    };
    const auto slice = [](const std::vector<std::string> &all, int from, int n) {
        from = std::min(from, int(all.size()));
        const int to = std::min(from + n, int(all.size()));
        return std::vector<std::string>(all.begin() + from, all.begin() + to);
    };
    // A new filter: nothing is known of the rows it lets through.
    const auto refilter = [&](const char *filter) {
        table_->SetFilter("[UserId]>0");
        table_->SetFilter(filter);
        table_->SetFiltered(*filter != 0);
    };
    const auto check = [&](const char *filter) {
        SCOPED_TRACE(filter);
        refilter(filter);
        const std::vector<std::string> all = walk();
        const int n = int(all.size());

        refilter(filter);
        EXPECT_EQ(ids(table_->ReadRows(0, 16)), slice(all, 0, 16));
        EXPECT_EQ(ids(table_->ReadRows(8, 100000)), slice(all, 8, 100000))
            << "from a row read before, past the end";
        refilter(filter);
        EXPECT_EQ(ids(table_->ReadRows(std::max(n - 5, 1), 16)), slice(all, std::max(n - 5, 1), 16))
            << "far from every row read, past the end";
        refilter(filter);
        EXPECT_TRUE(table_->ReadRows(n, 3).empty());
        EXPECT_TRUE(table_->ReadRows(n + 40, 3).empty());
        refilter(filter);
        EXPECT_THROW(table_->SetRecNo(n + 1), EDatabaseError);
        if (n > 0) {
            table_->SetRecNo(n);
            EXPECT_EQ(userId(), all.back());
        }
        EXPECT_EQ(table_->IsEmpty(), n == 0);
        EXPECT_EQ(table_->RecordCount(), n);
        return n;
    };
    const char *const filters[] = {"", "[User Name]<>'u7'", "[Access]>=4 AND [User Name]<>'u7'",
                                   "[User Name]='nobody'"};
    for (const char *filter : filters)
        check(filter);

    // Another program adds rows and deletes others: the dataset sees them
    // once refreshed, under each filter.
    table_->SetFilter("[User Name]<>'u7'");
    table_->SetFiltered(true);
    const int before = table_->RecordCount();
    execElsewhere("users.db", "INSERT INTO {table} (\"User Name\", \"Real Name\", \"Password\","
                              " \"Access\") SELECT 'a-new-' || \"User Name\", \"Real Name\","
                              " \"Password\", \"Access\" FROM {table} WHERE \"User Name\" < 'u2'");
    execElsewhere("users.db", "DELETE FROM {table} WHERE \"User Name\" >= 'u5'");
    EXPECT_EQ(table_->RecordCount(), before) << "counted once until refreshed";
    table_->Refresh();
    EXPECT_NE(table_->RecordCount(), before);
    for (const char *filter : filters)
        check(filter);
    // Every row goes but one, which the filter holds back.
    execElsewhere("users.db", "DELETE FROM {table} WHERE \"User Name\" = 'u7'");
    execElsewhere("users.db", "UPDATE {table} SET \"User Name\" = 'u7' WHERE \"UserId\" ="
                              " (SELECT min(\"UserId\") FROM {table})");
    execElsewhere("users.db", "DELETE FROM {table} WHERE \"User Name\" <> 'u7'");
    table_->Refresh();
    EXPECT_TRUE(table_->IsEmpty());
    EXPECT_EQ(table_->RecordCount(), 0);
    for (const char *filter : filters)
        EXPECT_EQ(check(filter), *filter == 0 ? 1 : 0);
}

// A count taken before stands for a filter of the same text and values
// while nothing has written the rows: not for another value, not after the
// dataset's own writes, nor after another table object's on the same file.
TEST_P(PlacesTest, CountsTakenBeforeStandOnlyWhileTheRowsStayTheSame)
{
    const char *const filters[] = {"",           "[Access]<>4",        "[Access]<>5",
                                   "[Access]>=4", "[User Name]<>'u7'", "[User Name]<>'U7'"};
    const auto check = [&](const char *when) {
        SCOPED_TRACE(when);
        for (int pass = 0; pass < 2; ++pass) {
            for (const char *filter : filters) {
                SCOPED_TRACE(filter);
                table_->SetFilter(filter);
                table_->SetFiltered(*filter != 0);
                const int walked = int(walk().size());
                table_->SetFilter("[UserId]>0"); // a new query: nothing known of its rows
                table_->SetFilter(filter);
                EXPECT_EQ(table_->RecordCount(), walked);
            }
        }
    };
    check("at first");

    auto other = openUsers();
    other->SetRecNo(3);
    other->Delete();
    other->Insert();
    other->FieldByName("User Name").SetAsString("a-new");
    other->FieldByName("Access").SetAsInteger(4);
    other->Post();
    check("after another table object's writes");

    table_->SetFiltered(false);
    table_->Insert();
    table_->FieldByName("User Name").SetAsString("b-new");
    table_->FieldByName("Access").SetAsInteger(5);
    table_->Post();
    table_->SetRecNo(7);
    table_->Delete();
    check("after its own writes");
}

TEST_P(PlacesTest, RecNoFollowsEveryKindOfMove)
{
    table_->SetIndexFieldNames("Real Name");
    const std::vector<std::string> ids = walk();
    const int count = int(ids.size());

    table_->First();
    for (int i = 1; i <= count; ++i, table_->Next())
        ASSERT_EQ(table_->RecNo(), i);
    table_->Last();
    EXPECT_EQ(table_->RecNo(), count);
    table_->Prior();
    EXPECT_EQ(table_->RecNo(), count - 1);

    for (int place : {1, count, 137, 136, 2, 200}) {
        SCOPED_TRACE(place);
        table_->SetRecNo(place);
        EXPECT_EQ(userId(), ids[std::size_t(place - 1)]);
        EXPECT_EQ(table_->RecNo(), place);
        table_->Next();
        EXPECT_EQ(table_->RecNo(), std::min(place + 1, count));
    }

    // A key search lands anywhere; its place is counted.
    table_->SetIndexFieldNames("User Name");
    const std::vector<std::string> byName = walk();
    ASSERT_TRUE(table_->FindKey(table_->ReadRows(137, 1).at(0).Values[0]));
    EXPECT_EQ(userId(), byName[137]);
    EXPECT_EQ(table_->RecNo(), 138);

    for (int wrong : {0, -3, count + 1}) {
        SCOPED_TRACE(wrong);
        const int before = table_->RecNo();
        EXPECT_THROW(table_->SetRecNo(wrong), EDatabaseError);
        EXPECT_EQ(table_->RecNo(), before);
    }
}

TEST_P(PlacesTest, PlacesAfterWritesAreThoseOfTheRowsNow)
{
    table_->SetIndexFieldNames("User Name");
    const std::vector<std::string> ids = walk();
    table_->SetRecNo(10);
    table_->Delete(); // the next row takes the place
    EXPECT_EQ(userId(), ids[10]);
    EXPECT_EQ(table_->RecNo(), 10);

    table_->Last();
    table_->Delete(); // the last row: the one before becomes current
    EXPECT_EQ(table_->RecNo(), table_->RecordCount());

    // An edit that moves the row in the order: its place is its new one.
    table_->SetRecNo(5);
    table_->Edit();
    table_->FieldByName("User Name").SetAsString("zzz-last");
    table_->Post();
    EXPECT_EQ(table_->RecNo(), table_->RecordCount());
    EXPECT_EQ(table_->ReadRows(table_->RecordCount() - 1, 1).at(0).Values[0], "zzz-last");

    table_->Insert();
    EXPECT_EQ(table_->RecNo(), 0);
    table_->Cancel();

    execElsewhere("users.db", "DELETE FROM {table} WHERE \"User Name\" < 'u5'");
    table_->Refresh();
    EXPECT_EQ(int(walk().size()), table_->RecordCount());
    table_->Last();
    EXPECT_EQ(table_->RecNo(), table_->RecordCount());
}

TEST_P(PlacesTest, CanMoveSaysWhetherNextOrPriorWouldMove)
{
    table_->First();
    EXPECT_FALSE(table_->CanMove(false));
    EXPECT_TRUE(table_->CanMove(true));
    table_->Last();
    EXPECT_TRUE(table_->CanMove(false));
    EXPECT_FALSE(table_->CanMove(true));
    table_->SetFilter("[User Name]='nobody'");
    table_->SetFiltered(true);
    EXPECT_FALSE(table_->CanMove(true));
    EXPECT_FALSE(table_->CanMove(false));
    EXPECT_EQ(table_->RecNo(), 0);
}

// Empty values in an order field, as a damaged file may hold: they come
// first, and places are still those of the walk.
TEST_P(PlacesTest, EmptyValuesInTheOrderKeepPlacesTrue)
{
    table_->Close();
    writeNull("users.db", "Real Name", "TEXT", "\"Access\" = 3");
    table_->SetIndexFieldNames("Real Name");
    table_->Open();
    // A filter that holds back one value also holds back the empty ones.
    for (const char *filter : {"", "[Real Name]<>'Real 5'"}) {
        SCOPED_TRACE(filter);
        table_->SetFilter(filter);
        table_->SetFiltered(*filter != 0);
        const std::vector<std::string> ids = walk();
        ASSERT_EQ(int(ids.size()), table_->RecordCount());
        std::vector<int> starts;
        for (int start = 0; start < int(ids.size()); start += 9)
            starts.push_back(start);
        EXPECT_EQ(readInBlocks(starts, 9), ids);
        std::reverse(starts.begin(), starts.end());
        EXPECT_EQ(readInBlocks(starts, 9), ids);
        for (int place : {1, 20, 26, 27, 120}) {
            SCOPED_TRACE(place);
            table_->SetRecNo(place);
            EXPECT_EQ(userId(), ids[std::size_t(place - 1)]);
            table_->Next();
            table_->Prior();
            EXPECT_EQ(table_->RecNo(), place) << "counted anew after the walk";
        }
    }
}

TEST_P(PlacesTest, SourcesHearWhenTheRowsChangeButNotWhenTheCursorMoves)
{
    TDataSource source;
    source.SetDataSet(table_.get());
    QSignalSpy rows(&source, &TDataSource::DataSetChanged);
    QSignalSpy data(&source, &TDataSource::DataChanged);

    const std::vector<std::pair<const char *, std::function<void()>>> moves = {
        {"Next", [&] { table_->Next(); }},
        {"SetRecNo", [&] { table_->SetRecNo(100); }},
        {"FindKey", [&] { table_->FindKey("u3"); }},
        {"ReadRows", [&] { table_->ReadRows(50, 10); }},
    };
    for (const auto &[what, move] : moves) {
        SCOPED_TRACE(what);
        rows.clear();
        move();
        EXPECT_EQ(rows.count(), 0);
    }
    const std::vector<std::pair<const char *, std::function<void()>>> changes = {
        {"order", [&] { table_->SetIndexFieldNames("Access;User Name"); }},
        {"filter", [&] {
             table_->SetFilter("[Access]<5");
             table_->SetFiltered(true);
         }},
        {"post", [&] {
             table_->Edit();
             table_->FieldByName("Real Name").SetAsString("changed");
             table_->Post();
         }},
        {"delete", [&] { table_->Delete(); }},
        {"refresh", [&] { table_->Refresh(); }},
        {"close", [&] { table_->Close(); }},
        {"open", [&] { table_->Open(); }},
    };
    for (const auto &[what, change] : changes) {
        SCOPED_TRACE(what);
        rows.clear();
        data.clear();
        change();
        EXPECT_GE(rows.count(), 1);
        EXPECT_GE(data.count(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, PlacesTest, ::testing::Values(Engine::File, Engine::Server),
                         EngineName);

} // namespace
