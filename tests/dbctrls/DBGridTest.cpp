// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// The grid: its rows and columns, and its current row kept in step with the
// dataset's cursor, whichever of the two a person moves.

#include "DBControlsFixture.h"

#include <DBErrors.h>
#include <DBEdit.h>
#include <DBGrid.h>

#include <QCoreApplication>
#include <QFile>
#include <QHeaderView>
#include <QScrollBar>
#include <QHelpEvent>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>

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

// Counts the events of one type that an object receives.
class EventCount : public QObject {
public:
    EventCount(QObject *watched, QEvent::Type type) : type_(type)
    {
        watched->installEventFilter(this);
    }
    int count() const { return count_; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        count_ += event->type() == type_;
        return false;
    }

private:
    QEvent::Type type_;
    int count_ = 0;
};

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

    // The grid's rows are a window on the dataset's, from the scroll bar's
    // value: the helpers below take the dataset's rows.
    int top() const { return grid_->verticalScrollBar()->value(); }
    // The rows the scroll bar spans: those found, or a page if fewer.
    int spanned() const
    {
        return grid_->verticalScrollBar()->maximum() + grid_->verticalScrollBar()->pageStep();
    }
    // The row scrolled into view, as a person would with the scroll bar.
    QModelIndex inView(int row, int column) const
    {
        QScrollBar *bar = grid_->verticalScrollBar();
        if (row < bar->value() || row >= bar->value() + bar->pageStep())
            bar->setValue(row);
        return grid_->model()->index(row - bar->value(), column);
    }
    QString cell(int row, int column) const { return inView(row, column).data().toString(); }
    int gridRow() const
    {
        return grid_->currentIndex().isValid() ? top() + grid_->currentIndex().row() : -1;
    }
    // Every row the grid shows in one column, read as the view reads them.
    QStringList column(int c) const
    {
        QStringList list;
        for (int r = 0; r < grid_->model()->rowCount(); ++r)
            list << grid_->model()->index(r, c).data().toString();
        return list;
    }
    void clickRow(int row)
    {
        const QRect rect = grid_->visualRect(inView(row, 1));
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
    // The stored widths, or what a title needs if more ("UserId" in bold
    // needs more than 46 at the default font); the stored ones are kept.
    const int widths[] = {126, 169, 133, 46, 105};
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(grid_->horizontalHeader()->sectionSize(c),
                  std::max(widths[c], grid_->horizontalHeader()->sectionSizeHint(c)))
            << c;
    EXPECT_EQ(grid_->ColumnWidths(), (QStringList{"126", "169", "133", "46", "105"}));
    grid_->SetColumnTitle(4, "A title longer than its column");
    EXPECT_GT(grid_->horizontalHeader()->sectionSize(4), 105);
    EXPECT_EQ(grid_->horizontalHeader()->sectionSize(4),
              grid_->horizontalHeader()->sectionSizeHint(4));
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
    EXPECT_TRUE(grid_->viewport()->rect().contains(grid_->visualRect(grid_->currentIndex())))
        << "the row shows whole";
    EXPECT_EQ(grid_->currentIndex().siblingAtColumn(0).data().toString(), "user00250");
    table_->Prior();
    EXPECT_EQ(gridRow(), 249);

    // The scroll bar knows every row from the start, and the last rows read
    // as the walk gives them.
    EXPECT_EQ(spanned(), 300);
    grid_->verticalScrollBar()->setValue(grid_->verticalScrollBar()->maximum());
    EXPECT_EQ(cell(299, 0), "user00299");
    EXPECT_EQ(cell(0, 0), "user00000");
}

// The view keeps only the rows it has room for, wherever it is scrolled; the
// current row and its selection stay on the dataset's row, scrolled out of
// view and back, and a key moves from it.
TEST_F(DBGridTest, TheViewHoldsAWindowOfRowsThatFollowsTheScrollBar)
{
    open(Numbered(300));
    build();
    ASSERT_TRUE(QTest::qWaitFor([&] { return spanned() == 300; })) << "found after the paint";
    const int page = grid_->verticalScrollBar()->pageStep();
    ASSERT_GT(page, 5);
    const auto selected = [&] {
        const QModelIndexList rows = grid_->selectionModel()->selectedRows(0);
        return rows.size() == 1 ? rows.front().data().toString() : QString::number(rows.size());
    };
    ASSERT_TRUE(table_->FindKey("user00010"));
    EXPECT_EQ(selected(), "user00010");

    // A click on the last row, cut short at the bottom, makes that row
    // current, and the view then shows it whole.
    const int last = grid_->model()->rowCount() - 1;
    const QRect cut = grid_->visualRect(grid_->model()->index(last, 1));
    ASSERT_GT(cut.bottom(), grid_->viewport()->height()) << "the last row in view is cut short";
    const QString lastName = QString::asprintf("user%05d", last);
    QTest::mouseClick(grid_->viewport(), Qt::LeftButton, {},
                      QPoint(cut.center().x(), cut.top() + 2));
    EXPECT_EQ(current(), lastName.toStdString());
    EXPECT_EQ(selected(), lastName);
    ASSERT_TRUE(QTest::qWaitFor([&] { return top() == 1; }))
        << "scrolled to show it whole once it cannot be a double click";
    EXPECT_EQ(selected(), lastName);
    ASSERT_TRUE(table_->FindKey("user00010"));

    // The scroll bar moves the rows under the view, not the cursor.
    QScrollBar *bar = grid_->verticalScrollBar();
    bar->setValue(5);
    EXPECT_EQ(grid_->model()->index(0, 0).data().toString(), "user00005");
    EXPECT_EQ(grid_->model()->headerData(5, Qt::Vertical).toString(), QString(QChar(0x25B8)))
        << "the indicator on the current row";
    EXPECT_EQ(selected(), "user00010");
    EXPECT_EQ(current(), "user00010");
    bar->setValue(200);
    EXPECT_EQ(selected(), "0") << "the selected row is out of view";
    EXPECT_TRUE(grid_->model()->headerData(0, Qt::Vertical).toString().isEmpty());
    EXPECT_EQ(current(), "user00010");
    // The wheel scrolls as the scroll bar does.
    const QPoint middle = grid_->viewport()->rect().center();
    QWheelEvent wheel(middle, grid_->viewport()->mapToGlobal(middle), {}, {0, -120},
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(grid_->viewport(), &wheel);
    EXPECT_GT(bar->value(), 200);
    EXPECT_EQ(grid_->model()->index(0, 0).data().toString(),
              QString::asprintf("user%05d", bar->value()));

    // A key moves from the cursor, and brings its row back into view.
    QTest::keyClick(grid_, Qt::Key_Down);
    EXPECT_EQ(current(), "user00011");
    EXPECT_EQ(selected(), "user00011");
    EXPECT_LE(top(), 11);
    EXPECT_GT(top() + page, 11);
    QTest::keyClick(grid_, Qt::Key_PageDown);
    EXPECT_EQ(table_->RecNo(), 12 + page);
    EXPECT_EQ(selected(), QString::fromStdString(current()));

    // At the last row, the view still holds no more rows than it shows.
    QTest::keyClick(grid_, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(current(), "user00299");
    EXPECT_EQ(selected(), "user00299");
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(top() + grid_->model()->rowCount(), 300);
    EXPECT_LE(grid_->verticalHeader()->count(), page + 1);
    EXPECT_TRUE(grid_->viewport()->rect().contains(grid_->visualRect(grid_->currentIndex())));

    // More room shows more rows, the last one still at the bottom.
    grid_->resize(grid_->width(), grid_->height() * 2);
    QTest::qWait(0);
    EXPECT_GT(bar->pageStep(), page);
    EXPECT_EQ(bar->value(), 300 - bar->pageStep());
    EXPECT_EQ(current(), "user00299");
    EXPECT_EQ(selected(), "user00299");

    // Columns a little wider than the view beside its scroll bar, though not
    // than the whole grid: the view settles with both scroll bars and then
    // lays itself out no more.
    const int columns = grid_->horizontalHeader()->length();
    ASSERT_TRUE(grid_->verticalScrollBar()->isVisible());
    ASSERT_GT(grid_->verticalScrollBar()->width(), 4);
    grid_->resize(columns + grid_->width() - grid_->viewport()->width() - 4, grid_->height());
    QTest::qWait(50);
    EXPECT_TRUE(grid_->horizontalScrollBar()->isVisible());
    EXPECT_LT(grid_->viewport()->width(), columns);
    EventCount resizes(grid_->viewport(), QEvent::Resize);
    QTest::qWait(200);
    EXPECT_EQ(resizes.count(), 0);
    EXPECT_TRUE(errors_.empty());
}

// The grid's paints that show rows: what it knew of its rows as each one
// ended, and again in a call queued right after it, as whatever a person does
// next is.
class RowPaints : public QObject {
public:
    // The rows the scroll bar spanned: those found, or a page if fewer.
    struct Seen {
        int rowsAtPaint = 0, rowsAfter = 0, pageStep = 0;
    };

    explicit RowPaints(TDBGrid *const &grid) : grid_(grid) { qApp->installEventFilter(this); }
    ~RowPaints() override { qApp->removeEventFilter(this); }

    const std::vector<Seen> &seen() const { return seen_; }
    // Runs the event loop until a paint and the call after it have been seen.
    bool waitForOne()
    {
        const std::size_t before = done_;
        return QTest::qWaitFor([&] { return done_ > before; });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || painting_ || !grid_ || watched != grid_->viewport())
            return false;
        painting_ = true;
        QCoreApplication::sendEvent(watched, event);
        painting_ = false;
        if (grid_->model()->rowCount() > 0) {
            const int rows = spanned();
            QMetaObject::invokeMethod(
                this,
                [this, rows] {
                    seen_.push_back({rows, spanned(), grid_->verticalScrollBar()->pageStep()});
                    ++done_;
                },
                Qt::QueuedConnection);
        }
        return true;
    }

private:
    int spanned() const
    {
        return grid_->verticalScrollBar()->maximum() + grid_->verticalScrollBar()->pageStep();
    }

    TDBGrid *const &grid_;
    std::vector<Seen> seen_;
    std::size_t done_ = 0;
    bool painting_ = false;
};

// The first rows are painted before the rows are counted (a table of any
// size shows them at once); right after that paint, the grid knows every
// row, and its scroll bar spans them all, under a filter too.
TEST_F(DBGridTest, TheScrollBarSpansEveryRowRightAfterTheFirstPaint)
{
    struct Case {
        int rows;
        const char *filter;
        int shown; // the rows the filter lets through
    };
    // 64 rows make a block; [Access]<>3 holds back every eleventh row, from
    // the fourth.
    const Case cases[] = {{1, "", 1},    {63, "", 63},   {64, "", 64},
                          {65, "", 65},  {300, "", 300}, {70, "[Access]<>3", 63},
                          {300, "[Access]<>3", 273}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " rows, filter " + c.filter);
        window_ = std::make_unique<QWidget>();
        grid_ = nullptr;
        source_.SetDataSet(nullptr);
        table_.reset();
        QFile::remove(QString::fromStdString(path("users.db")));
        open(Numbered(c.rows));
        table_->SetFilter(c.filter);
        table_->SetFiltered(*c.filter != 0);

        RowPaints paints(grid_);
        build();
        ASSERT_TRUE(paints.waitForOne());
        const RowPaints::Seen first = paints.seen().front();
        // Scrolled by rows: the maximum leaves the last page of rows in view.
        EXPECT_EQ(first.rowsAtPaint, std::max(std::min(c.shown, 64), first.pageStep))
            << "the first block, uncounted";
        EXPECT_EQ(first.rowsAfter, std::max(c.shown, first.pageStep));
        EXPECT_EQ(grid_->model()->rowCount(), std::min(c.shown, first.pageStep + 1))
            << "the rows in view, the last cut short";
        EXPECT_EQ(table_->RecordCount(), c.shown);

        QTest::keyClick(grid_, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(gridRow(), c.shown - 1);
        EXPECT_EQ(table_->RecNo(), c.shown);
        EXPECT_EQ(cell(c.shown - 1, 0).toStdString(), current());
    }

    // Another program adds rows; once the dataset is refreshed, the grid
    // counts them right after its next paint.
    RowPaints paints(grid_);
    execElsewhere("users.db", "INSERT INTO {table} (\"User Name\", \"Real Name\", \"Password\","
                              " \"Access\") SELECT 'a-' || \"User Name\", \"Real Name\","
                              " \"Password\", \"Access\" FROM {table}");
    table_->Refresh();
    ASSERT_TRUE(paints.waitForOne());
    EXPECT_EQ(paints.seen().front().rowsAfter, 2 * 273);
    EXPECT_EQ(spanned(), 2 * 273);
}

// A table larger than the grid finds at once: the rows come in a step at a
// time while nothing else happens, keys are handled between the steps, and
// the grid stops reading on its own after some thousands of rows; the rest
// come in as the view comes to the last row found, or all at once for a move
// that needs them.
TEST_F(DBGridTest, ALargeTableComesInStepsAndAllOfItWhenAMoveNeedsIt)
{
    constexpr int kRows = 20'000;
    makeUsers("users.db", Numbered(1));
    execElsewhere("users.db", "INSERT INTO {table} (\"User Name\", \"Real Name\", \"Password\","
                              " \"Access\") SELECT printf('user%05d', n), 'Real', \"Password\", 1"
                              " FROM {table}, (WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL"
                              " SELECT n + 1 FROM c WHERE n < "
                                  + std::to_string(kRows - 1) + ") SELECT n FROM c) AS c");
    table_ = openUsers("users.db");
    source_.SetDataSet(table_.get());

    RowPaints paints(grid_);
    build();
    ASSERT_TRUE(paints.waitForOne());
    const RowPaints::Seen first = paints.seen().front();
    EXPECT_EQ(first.rowsAtPaint, 64) << "the first block";
    EXPECT_GT(first.rowsAfter, 64) << "a first step right after the paint";
    EXPECT_LT(first.rowsAfter, kRows) << "no count of every row before a key is handled";
    QTest::keyClick(grid_, Qt::Key_Down);
    EXPECT_EQ(current(), "user00001");

    // While idle, the grid reads on by itself up to some thousands of rows,
    // its scroll range spanning those it has found, and then stops.
    const auto settled = [&] {
        int rows = -1;
        while (rows != spanned()) {
            rows = spanned();
            QTest::qWait(50);
        }
        return rows;
    };
    const int found = settled();
    EXPECT_GT(found, 1000);
    EXPECT_LT(found, kRows);
    EXPECT_EQ(gridRow(), 1) << "the current row stays as rows come in";
    QScrollBar *bar = grid_->verticalScrollBar();
    bar->setValue(found / 2);
    EXPECT_EQ(spanned(), found) << "no more rows for a view short of the last row found";

    // The view at the last row found: more rows come in.
    EXPECT_EQ(cell(found - 1, 0), QString::asprintf("user%05d", found - 1));
    QTest::qWait(0);
    EXPECT_GT(spanned(), found);

    // To the end: every row, at once.
    QTest::keyClick(grid_, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(spanned(), kRows);
    EXPECT_FALSE(grid_->model()->canFetchMore({}));
    EXPECT_EQ(gridRow(), kRows - 1);
    EXPECT_EQ(table_->RecNo(), kRows);
    EXPECT_EQ(current(), "user19999");
    EXPECT_EQ(cell(kRows - 1, 0), "user19999");

    // A new order reads the first rows again, and the dataset's cursor, far
    // beyond them, is followed at once.
    table_->SetIndexFieldNames("Real Name");
    EXPECT_EQ(spanned(), kRows);
    EXPECT_EQ(cell(gridRow(), 0), "user19999");
    EXPECT_TRUE(errors_.empty());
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

namespace {

// A value cut short in a column too narrow for it shows whole in a tooltip
// where the pointer rests; one shown whole has no tooltip.
TEST_F(DBGridTest, AValueCutShortShowsWholeInATooltip)
{
    open(SampleUsers());
    build();
    grid_->horizontalHeader()->resizeSection(1, 40);
    const auto tipAt = [&](int row, int column) {
        const QRect cell = grid_->visualRect(grid_->model()->index(row, column));
        QHelpEvent help(QEvent::ToolTip, cell.center(), grid_->viewport()->mapToGlobal(cell.center()));
        QCoreApplication::sendEvent(grid_->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    const QString realName = cell(0, 1);
    ASSERT_GT(grid_->fontMetrics().horizontalAdvance(realName), 40);
    // A tooltip once shown stays a moment after it is hidden: the whole
    // value is asked for first.
    EXPECT_EQ(tipAt(0, 0), QString()) << "the user name fits its column";
    EXPECT_EQ(tipAt(0, 1), realName);
    QToolTip::hideText();
}

} // namespace
