// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

#include "DataSource.h"
#include "gatehold_widgets_export.h"

#include <QPointer>
#include <QStringList>
#include <QTableView>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

namespace gatehold {

namespace dbctrls {
class TDBGridModel;
}

// One column of a grid: the field it shows, its title and its width.
class GATEHOLD_WIDGETS_AUTOTEST_EXPORT TColumn {
public:
    std::string FieldName;
    QString TitleCaption;
    int Width = 64;
    // When not empty, shown in every row instead of the value, so that a
    // value that must not be read (a stored password) keeps its column
    // without showing even its length.
    QString MaskText;
};

// A read-only grid of a data source's rows in the dataset's order: a row
// indicator, whole-row selection, columns that can be resized. The grid's
// current row and the dataset's cursor move together, whichever moves first.
// The view holds only the rows it has room for: its model is a window on the
// dataset that the grid moves as it scrolls, and its vertical scroll bar
// counts the dataset's rows (its value is the row shown first). Rows are read
// in blocks as they come into view, and only a few blocks are kept, so a
// table of any size opens, scrolls and goes to its last row in the same time
// and memory. The first rows are painted before anything counts the rows; the
// rows beyond them are then found a short step at a time: the first step
// right after that paint (a table of a few hundred rows is then whole in the
// scroll range before a key pressed at the paint is handled), the next ones
// whenever the event loop is idle, up to a few thousand rows, and then as the
// view comes to the last row found, as a QTableView over a QSqlTableModel
// fetches more. The grid is never busy for long. A move that needs rows not
// yet found (to the last row, or to a row beyond them) counts them at once.
class GATEHOLD_WIDGETS_AUTOTEST_EXPORT TDBGrid : public QTableView {
    Q_OBJECT
    // The columns as a form's description stores them, one entry each.
    Q_PROPERTY(QStringList columnFields READ ColumnFields WRITE setColumnFields)
    Q_PROPERTY(QStringList columnTitles READ ColumnTitles WRITE setColumnTitles)
    Q_PROPERTY(QStringList columnWidths READ ColumnWidths WRITE setColumnWidths)

public:
    explicit TDBGrid(QWidget *parent = nullptr);
    ~TDBGrid() override;

    // Index is one of the view's rows, which are the window's: the grid
    // scrolls by moving the window.
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

    TDataSource *DataSource() const noexcept { return source_; }
    void SetDataSource(TDataSource *source);

    int ColumnCount() const noexcept { return int(columns_.size()); }
    const TColumn &Columns(int index) const { return columns_.at(std::size_t(index)); }
    TColumn &AddColumn(const std::string &fieldName, int width);
    void SetColumnTitle(int index, const QString &caption);
    void SetColumnMask(int index, const QString &maskText);

    QStringList ColumnFields() const;
    void setColumnFields(const QStringList &fields);
    QStringList ColumnTitles() const;
    void setColumnTitles(const QStringList &titles);
    QStringList ColumnWidths() const;
    void setColumnWidths(const QStringList &widths);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // The focus frame (paintEvent) comes and goes with the focus.
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    // A value cut short in a column too narrow for it shows whole in a
    // tooltip; one shown whole has none.
    bool viewportEvent(QEvent *event) override;
    // Moves by key are counted in the dataset's rows; a move to the end, or
    // beyond the rows found, counts them first.
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    // The view lays out its window from the top; the scroll bar is set
    // for the dataset's rows.
    void updateGeometries() override;
    // Down and up, the window moves; across, the view scrolls.
    void scrollContentsBy(int dx, int dy) override;

private:
    void Reload();
    void ColumnsChanged();
    void ApplyWidths();
    void ApplyWidth(int column);
    void FitRows();
    // The rows beyond those known, counted, and the scroll bar set.
    void CountRows();
    // One short step of finding the rows beyond those known; the next is
    // left for the event loop's next idle moment.
    void GrowRows();
    // The dataset moved: the grid follows.
    void FollowCursor();
    // The rows that show whole.
    int PageRows() const;
    // The window moves to show the dataset's rows from `top`.
    void MoveTop(int top);
    // The window moves, if it must, so that the dataset's `row` shows whole
    // where `hint` asks.
    void ShowRow(int row, ScrollHint hint = EnsureVisible);
    // The view's current row is the cursor's when the window shows it, and
    // none when it does not.
    void SyncCurrent();
    // The scroll bar spans the rows found, at the window's place.
    void UpdateScrollBar();

    friend class dbctrls::TDBGridModel; // fetching more grows the rows found

    QPointer<TDataSource> source_;
    std::vector<TColumn> columns_;
    std::unique_ptr<dbctrls::TDBGridModel> model_;
    bool following_ = false; // the grid is moving to where the cursor is
    bool stale_ = false;     // the rows changed while the grid was hidden
    bool firstStepDue_ = false; // GrowRows is to be queued after the next paint
    bool settingBar_ = false;  // the scroll bar moves without moving the window
    bool quietScroll_ = false; // the view does not scroll to the row made current
    bool movedHere_ = false;   // the cursor moves to a row the view made current
    int column_ = 0;           // the current column, kept while the row is out of view
    QTimer growTimer_;         // the next step of GrowRows
    bool applyingWidths_ = false; // a width the grid sets is not the person's
};

} // namespace gatehold
