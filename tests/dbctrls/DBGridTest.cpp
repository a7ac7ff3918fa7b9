// The grid: its rows and columns, and its current row kept in step with the
// dataset's cursor, whichever of the two a person moves.

#include "DBControlsFixture.h"

#include <DBErrors.h>
#include <DBEdit.h>
#include <DBGrid.h>

#include <QHeaderView>
#include <QScrollBar>

using namespace gatehold;
using namespace gatehold::testing;

namespace {

std::vector<UserRow> Numbered(int n)
{
    std::vector<UserRow> rows;
    for (int i = 0; i < n; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "user%05d", i);
        rows.push_back({name, "Real " + std::to_string(n - i), i % 11, "pw" + std::to_string(i)});
    }
    return rows;
}

class DBGridTest : public DBControlsTest {
protected:
    void build()
    {
        grid_ = new TDBGrid(window_.get());
        grid_->setGeometry(0, 0, 640, 400);
        grid_->setColumnFields({"User Name", "Real Name", "Password", "UserId", "Access"});
        grid_->setColumnWidths({"126", "169", "133", "46", "105"});
        grid_->SetColumnMask(2, "******");
        grid_->SetDataSource(&source_);
        show();
        grid_->setFocus();
    }

    QString cell(int row, int column) const
    {
        return grid_->model()->index(row, column).data().toString();
    }
    int gridRow() const { return grid_->currentIndex().row(); }
    // Every row the grid shows in one column, read as the view reads them.
    QStringList column(int c) const
    {
        QStringList list;
        for (int r = 0; r < grid_->model()->rowCount(); ++r)
            list << cell(r, c);
        return list;
    }
    void clickRow(int row)
    {
        grid_->scrollTo(grid_->model()->index(row, 0));
        const QRect rect = grid_->visualRect(grid_->model()->index(row, 1));
        QTest::mouseClick(grid_->viewport(), Qt::LeftButton, {}, rect.center());
    }

    TDBGrid *grid_ = nullptr;
};

TEST_F(DBGridTest, ShowsEveryRowInTheOrderWithItsColumns)
{
    open(SampleUsers());
    build();
    EXPECT_EQ(grid_->model()->rowCount(), 5);
    EXPECT_EQ(column(0), (QStringList{"Bob", "amy", "carl", "master", "zed"}));
    EXPECT_EQ(column(2), QStringList(5, "******")) << "the same mask for every password";
    EXPECT_EQ(grid_->model()->headerData(1, Qt::Horizontal).toString(), "Real Name");
    grid_->SetColumnTitle(1, "Full name");
    EXPECT_EQ(grid_->model()->headerData(1, Qt::Horizontal).toString(), "Full name");
    const int widths[] = {126, 169, 133, 46, 105};
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(grid_->horizontalHeader()->sectionSize(c), widths[c]) << c;
    // The indicator marks the current row only.
    EXPECT_FALSE(grid_->model()->headerData(0, Qt::Vertical).toString().isEmpty());
    EXPECT_TRUE(grid_->model()->headerData(1, Qt::Vertical).toString().isEmpty());
    EXPECT_EQ(grid_->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(grid_->selectionBehavior(), QAbstractItemView::SelectRows);

    // A new order repaints the rows and keeps the current one.
    table_->FindKey("carl");
    table_->SetIndexFieldNames("Real Name");
    EXPECT_EQ(column(0), (QStringList{"Bob", "zed", "master", "amy", "carl"}));
    EXPECT_EQ(gridRow(), 4);
    table_->SetFilter("[User Name]<>'master'");
    table_->SetFiltered(true);
    EXPECT_EQ(column(0), (QStringList{"Bob", "zed", "amy", "carl"}));
}

TEST_F(DBGridTest, TheCursorAndTheGridMoveTogetherEitherWay)
{
    open(Numbered(300));
    build();
    EXPECT_EQ(gridRow(), 0);

    // From the grid: keys and clicks move the cursor.
    QTest::keyClick(grid_, Qt::Key_Down);
    EXPECT_EQ(current(), "user00001");
    QTest::keyClick(grid_, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(current(), "user00299");
    EXPECT_EQ(table_->RecNo(), 300);
    QTest::keyClick(grid_, Qt::Key_PageUp);
    EXPECT_EQ(table_->RecNo(), gridRow() + 1);
    EXPECT_LT(gridRow(), 299);
    clickRow(150);
    EXPECT_EQ(current(), "user00150");

    // From the dataset: the grid follows and shows the row.
    table_->First();
    EXPECT_EQ(gridRow(), 0);
    ASSERT_TRUE(table_->FindKey("user00250"));
    EXPECT_EQ(gridRow(), 250);
    EXPECT_TRUE(grid_->viewport()->rect().intersects(
        grid_->visualRect(grid_->model()->index(250, 0))));
    table_->Prior();
    EXPECT_EQ(gridRow(), 249);

    // The scroll bar knows every row from the start, and the last rows read
    // as the walk gives them.
    EXPECT_EQ(grid_->model()->rowCount(), 300);
    grid_->verticalScrollBar()->setValue(grid_->verticalScrollBar()->maximum());
    EXPECT_EQ(cell(299, 0), "user00299");
    EXPECT_EQ(cell(0, 0), "user00000");
}

TEST_F(DBGridTest, WritesAndDeletesShowAtOnce)
{
    open(SampleUsers());
    build();
    auto *edit = new TDBEdit(window_.get());
    edit->SetDataSource(&source_);
    edit->SetDataField("Real Name");
    edit->setGeometry(0, 380, 200, 20);
    edit->show();

    ASSERT_TRUE(table_->FindKey("carl"));
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "Carl Typed");
    EXPECT_EQ(table_->State(), dsEdit);
    EXPECT_EQ(cell(2, 1), "Carl Typed") << "the row being edited shows what is typed";
    EXPECT_EQ(grid_->model()->headerData(2, Qt::Vertical).toString(), "I");
    table_->Post();
    EXPECT_EQ(cell(2, 1), "Carl Typed");
    EXPECT_NE(grid_->model()->headerData(2, Qt::Vertical).toString(), "I");

    table_->Delete();
    EXPECT_EQ(column(0), (QStringList{"Bob", "amy", "master", "zed"}));
    EXPECT_EQ(gridRow(), 2);
    EXPECT_EQ(current(), "master");

    table_->Close();
    EXPECT_EQ(grid_->model()->rowCount(), 0);
    table_->Open();
    EXPECT_EQ(grid_->model()->rowCount(), 4);
    EXPECT_EQ(gridRow(), 0);
}

// A move from the grid posts the row being edited; when the post is refused
// the cursor stays, and so does the grid.
TEST_F(DBGridTest, AMoveThatCannotPostLeavesBothWhereTheyWere)
{
    open(SampleUsers());
    build();
    ASSERT_TRUE(table_->FindKey("carl"));
    table_->Edit();
    table_->FieldByName("User Name").SetAsString("amy"); // taken
    clickRow(4);
    QTest::qWait(0); // the grid goes back once the click is over
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(table_->State(), dsEdit);
    EXPECT_EQ(gridRow(), 2);
    EXPECT_EQ(current(), "amy");
}

} // namespace
