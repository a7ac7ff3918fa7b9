// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "DataFixture.h"

#include <DBErrors.h>
#include <DataSource.h>

#include <QSignalSpy>

using namespace gatehold;
using namespace gatehold::testing;

namespace {

class DataSourceTest : public DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        makeUsers("users.db", SampleUsers());
        table_ = openUsers();
        source_.SetDataSet(table_.get());
    }

    std::unique_ptr<TTable> table_;
    TDataSource source_;
};

TEST_F(DataSourceTest, AutoEditPutsABrowsedRowIntoEditState)
{
    EXPECT_EQ(source_.State(), dsBrowse);
    EXPECT_TRUE(source_.Edit());
    EXPECT_EQ(table_->State(), dsEdit);
    table_->Cancel();

    source_.SetAutoEdit(false);
    EXPECT_FALSE(source_.Edit());
    EXPECT_EQ(table_->State(), dsBrowse);
}

TEST_F(DataSourceTest, ControlsHearOfStateDataAndPosts)
{
    QSignalSpy state(&source_, &TDataSource::StateChanged);
    QSignalSpy data(&source_, &TDataSource::DataChanged);
    QSignalSpy update(&source_, &TDataSource::UpdateData);

    table_->Next();
    ASSERT_EQ(data.count(), 1);
    EXPECT_EQ(data.takeFirst().at(0).value<TField *>(), nullptr); // the row moved

    table_->Edit();
    EXPECT_EQ(state.count(), 1);
    data.clear();
    TField &realName = table_->FieldByName("Real Name");
    realName.SetAsString("typed");
    ASSERT_EQ(data.count(), 1);
    EXPECT_EQ(data.takeFirst().at(0).value<TField *>(), &realName);

    // A control writes what it holds when asked, just before the post.
    QObject::connect(&source_, &TDataSource::UpdateData, [&] { realName.SetAsString("from control"); });
    table_->Post();
    EXPECT_EQ(update.count(), 1);
    EXPECT_EQ(state.count(), 2);
    EXPECT_EQ(realName.AsString(), "from control");

    table_->Close();
    EXPECT_EQ(state.count(), 3);
    EXPECT_EQ(source_.State(), dsInactive);
}

// A grid repaints when told of a close: what it reads then is defined, and
// nothing it throws may end the process (Close is noexcept).
TEST_F(DataSourceTest, ListenersToldOfACloseReadEmptyFieldsAndCannotThrowThroughIt)
{
    TDataSource throwing;
    throwing.SetDataSet(table_.get());
    QObject::connect(&throwing, &TDataSource::StateChanged, [&] {
        if (table_->State() == dsInactive)
            table_->FieldByName("No Such Field");
    });
    std::vector<std::pair<TDataSetState, std::string>> seen;
    QObject listening; // goes before the fixture's table closes again
    QObject::connect(&source_, &TDataSource::DataChanged, &listening, [&](TField *) {
        seen.emplace_back(table_->State(), table_->FieldByName("User Name").AsString() + "|"
                                               + table_->Fields(3).AsString());
    });
    ASSERT_TRUE(table_->FindKey("amy"));
    seen.clear();
    table_->Close();
    ASSERT_EQ(seen.size(), 1u); // the source after the throwing one heard too
    EXPECT_EQ(seen[0], std::make_pair(dsInactive, std::string("|")));
    EXPECT_THROW(table_->FieldByName("User Name"), EDatabaseError); // closed: no fields
    // Closing while editing drops the edit the same way.
    table_->Open();
    table_->Edit();
    table_->FieldByName("Real Name").SetAsString("dropped");
    table_->Close();
    table_->Open();
    ASSERT_TRUE(table_->FindKey("amy"));
    EXPECT_EQ(table_->FieldByName("Real Name").AsString(), "Pond, Amy");
}

TEST_F(DataSourceTest, SourceAndDataSetForgetEachOtherWhenEitherGoes)
{
    {
        TDataSource second;
        second.SetDataSet(table_.get());
        EXPECT_EQ(table_->DataSourceCount(), 2);
    }
    EXPECT_EQ(table_->DataSourceCount(), 1);
    table_.reset();
    EXPECT_EQ(source_.DataSet(), nullptr);
    EXPECT_EQ(source_.State(), dsInactive);
    EXPECT_FALSE(source_.Edit());
}

} // namespace
