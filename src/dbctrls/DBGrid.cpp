// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "DBGrid.h"

#include "Application.h"
#include "DBGridModel_p.h"
#include "DataLink_p.h"

#include <QEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>

#include <algorithm>
#include <climits>

namespace gatehold {

using dbctrls::TDBGridModel;

namespace {

// The row indicator: a column of fixed width. Its size is never measured
// from its rows' contents, as a header would at each layout of the view and
// again whenever the current row moves.
class TIndicatorHeader : public QHeaderView {
public:
    explicit TIndicatorHeader(QWidget *parent) : QHeaderView(Qt::Vertical, parent)
    {
        // As the view's own vertical header is.
        setSectionsClickable(true);
        setHighlightSections(true);
    }
    QSize sizeHint() const override { return {minimumWidth(), defaultSectionSize()}; }
};

} // namespace

TDBGrid::TDBGrid(QWidget *parent)
    : QTableView(parent), model_(std::make_unique<TDBGridModel>(*this))
{
    setModel(model_.get());
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    // Tab and Shift+Tab leave the grid: with whole rows selected, moving
    // between columns showed nothing and kept the keyboard in the grid.
    setTabKeyNavigation(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);

    setVerticalHeader(new TIndicatorHeader(this));
    QHeaderView *indicator = verticalHeader();
    // Every row is as high as the next: a table of any size is laid out
    // without measuring its rows.
    indicator->setSectionResizeMode(QHeaderView::Fixed);
    indicator->setFixedWidth(14);
    indicator->setDefaultAlignment(Qt::AlignCenter);
    QHeaderView *titles = horizontalHeader();
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setHighlightSections(false);
    titles->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont bold;
    bold.setBold(true);
    titles->setFont(bold); // only the weight is set: the rest follows the grid's font
    connect(titles, &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        if (!applyingWidths_ && column >= 0 && column < ColumnCount())
            columns_[std::size_t(column)].Width = width;
    });
    connect(model_.get(), &QAbstractItemModel::modelReset, this, &TDBGrid::ApplyWidths);
    // A zero timer runs once the events queued so far, input included, have
    // been handled.
    growTimer_.setSingleShot(true);
    growTimer_.setInterval(0);
    connect(&growTimer_, &QTimer::timeout, this, &TDBGrid::GrowRows);
    FitRows();
}

TDBGrid::~TDBGrid()
{
    // The view lets go of the model before the model goes.
    setModel(nullptr);
}

void TDBGrid::SetDataSource(TDataSource *source)
{
    if (!dbctrls::Bind(this, source_, source, [this](TDataSource *s) {
            connect(s, &TDataSource::DataSetChanged, this, &TDBGrid::Reload);
            connect(s, &TDataSource::DataChanged, this, [this](TField *field) {
                if (field)
                    model_->CurrentRowChanged();
                else
                    FollowCursor();
            });
            connect(s, &TDataSource::StateChanged, this, [this] { model_->CurrentRowChanged(); });
            connect(s, &QObject::destroyed, this, [this] {
                Reload();
                FollowCursor();
            });
        }))
        return;
    Reload();
    FollowCursor();
}

// A hidden grid (on a page not shown, or before its window shows) reads
// nothing until it shows: a window that sets up its dataset in several steps
// counts the rows once.
void TDBGrid::Reload()
{
    growTimer_.stop(); // the rows it was finding are not those of now
    if (!isVisible()) {
        stale_ = true;
        return;
    }
    stale_ = false;
    model_->Reload();
    UpdateScrollBar();
    firstStepDue_ = true;
}

void TDBGrid::showEvent(QShowEvent *event)
{
    QTableView::showEvent(event);
    if (stale_) {
        Reload();
        FollowCursor();
    }
}

void TDBGrid::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    // The grid's focus shows as a frame in the highlight colour: with whole
    // rows selected, the styles' focus rectangle on one cell is hard to see,
    // and some draw none.
    if (hasFocus()) {
        QPainter frame(viewport());
        frame.setPen(QPen(palette().color(QPalette::Highlight), 2));
        frame.setBrush(Qt::NoBrush);
        frame.drawRect(QRectF(viewport()->rect()).adjusted(1, 1, -1, -1));
    }
    // The first rows are on screen: now the rest may be looked for, queued
    // so that this paint ends first, and ahead of whatever is queued after it
    // (a table of a few hundred rows is then whole in the scroll range
    // before a key pressed now is handled).
    if (firstStepDue_ && !model_->Counted()) {
        firstStepDue_ = false;
        QMetaObject::invokeMethod(this, &TDBGrid::GrowRows, Qt::QueuedConnection);
    }
}

void TDBGrid::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    viewport()->update();
}

void TDBGrid::focusOutEvent(QFocusEvent *event)
{
    QTableView::focusOutEvent(event);
    viewport()->update();
}

bool TDBGrid::viewportEvent(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QTableView::viewportEvent(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    const QModelIndex at = indexAt(help->pos());
    const QString text = at.data(Qt::DisplayRole).toString();
    // The cell's text as the style lays it out, margins included.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    if (at.isValid() && fontMetrics().horizontalAdvance(text) + 2 * margin > visualRect(at).width())
        QToolTip::showText(help->globalPos(), text, viewport(), visualRect(at));
    else
        QToolTip::hideText();
    return true;
}

// Rows found while the grid is idle, at most: a table of a few thousand
// users has its whole scroll range a moment after it shows, and a larger one
// is not read through in the background (reading a row costs far more than
// counting it); beyond, rows are found as the view comes to the last one
// found, or counted at once by a move that needs them all.
constexpr int kIdleRows = 16384;

void TDBGrid::CountRows()
{
    if (model_->Counted())
        return;
    growTimer_.stop();
    model_->CountRows();
    UpdateScrollBar();
}

// Rows found below the window change only the scroll bar: the rows in view
// are not laid out or painted again for them.
void TDBGrid::GrowRows()
{
    if (model_->Counted())
        return;
    const bool more = model_->GrowRows();
    UpdateScrollBar();
    if (more && model_->Rows() < kIdleRows)
        growTimer_.start();
}

int TDBGrid::PageRows() const
{
    return std::max(1, viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize()));
}

void TDBGrid::UpdateScrollBar()
{
    QScrollBar *bar = verticalScrollBar();
    const int page = PageRows();
    // The view sees only its window, which fits in it at the last rows: left
    // to itself, it would find that it needs no vertical scroll bar and lay
    // the columns out in its width, hiding the horizontal one, then bring
    // them back at the next layout.
    const Qt::ScrollBarPolicy policy =
        model_->Rows() > page ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded;
    if (verticalScrollBarPolicy() != policy)
        setVerticalScrollBarPolicy(policy);
    {
        const QScopedValueRollback<bool> setting(settingBar_, true);
        bar->setRange(0, std::max(model_->Rows() - page, 0));
        bar->setPageStep(page);
        bar->setSingleStep(1);
        bar->setValue(model_->Top());
    }
    // Fewer rows, or more room, than when the window last moved: the window
    // comes up so that the last row shows at the bottom.
    if (bar->value() != model_->Top())
        MoveTop(bar->value());
}

void TDBGrid::updateGeometries()
{
    {
        const QScopedValueRollback<bool> setting(settingBar_, true);
        QTableView::updateGeometries();
        // The view's rows are the window's, laid out from its top.
        verticalHeader()->setOffset(0);
    }
    // The rows the view can show however its scroll bars come and go, the
    // last cut short.
    const int rowHeight = std::max(1, verticalHeader()->defaultSectionSize());
    model_->SetWindow(maximumViewportSize().height() / rowHeight + 1);
    UpdateScrollBar();
}

void TDBGrid::scrollContentsBy(int dx, int dy)
{
    if (dx != 0)
        QTableView::scrollContentsBy(dx, 0);
    if (dy != 0 && !settingBar_)
        MoveTop(verticalScrollBar()->value());
}

void TDBGrid::MoveTop(int top)
{
    if (top == model_->Top())
        return;
    model_->SetTop(top);
    SyncCurrent();
    UpdateScrollBar();
}

void TDBGrid::ShowRow(int row, ScrollHint hint)
{
    const int page = PageRows();
    int top = model_->Top();
    switch (hint) {
    case EnsureVisible:
        if (row < top)
            top = row;
        else if (row >= top + page)
            top = row - page + 1;
        break;
    case PositionAtTop:
        top = row;
        break;
    case PositionAtBottom:
        top = row - page + 1;
        break;
    case PositionAtCenter:
        top = row - page / 2;
        break;
    }
    MoveTop(std::clamp(top, 0, std::max(model_->Rows() - page, 0)));
}

void TDBGrid::SyncCurrent()
{
    const QScopedValueRollback<bool> following(following_, true);
    const QScopedValueRollback<bool> quiet(quietScroll_, true);
    const int at = model_->CurrentRow() - model_->Top();
    if (model_->CurrentRow() >= 0 && at >= 0 && at < model_->rowCount())
        setCurrentIndex(model_->index(at, std::min(column_, std::max(ColumnCount() - 1, 0))));
    else if (selectionModel()->currentIndex().isValid())
        selectionModel()->clear();
}

void TDBGrid::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (quietScroll_ || !index.isValid() || index.model() != model_.get())
        return;
    const int row = model_->Top() + index.row();
    ShowRow(row, hint);
    // Across, the view scrolls as it would; down, the row is already whole
    // in view, and the scroll bar stays the grid's.
    {
        const QScopedValueRollback<bool> setting(settingBar_, true);
        QTableView::scrollTo(model_->index(row - model_->Top(), index.column()), EnsureVisible);
    }
    UpdateScrollBar();
}

QModelIndex TDBGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const int current = model_->CurrentRow();
    // A key moves from the current row, even one scrolled out of view.
    if (current >= 0)
        ShowRow(current);
    const bool toAnEnd = modifiers & Qt::ControlModifier;
    int to = 0;
    switch (cursorAction) {
    case MoveUp:
        to = current - 1;
        break;
    case MoveDown:
        to = current + 1;
        break;
    case MovePageUp:
        to = current - PageRows();
        break;
    case MovePageDown:
        to = current + PageRows();
        break;
    case MoveHome:
        if (!toAnEnd)
            return QTableView::moveCursor(cursorAction, modifiers);
        to = 0;
        break;
    case MoveEnd:
        if (!toAnEnd)
            return QTableView::moveCursor(cursorAction, modifiers);
        to = INT_MAX;
        break;
    default: // across the columns
        return QTableView::moveCursor(cursorAction, modifiers);
    }
    if (current < 0 && cursorAction != MoveEnd)
        to = 0; // from no row, the first
    // To the end, or off the last row found, needs them all.
    if (to >= model_->Rows() - 1)
        CountRows();
    if (model_->Rows() == 0)
        return {};
    to = std::clamp(to, 0, model_->Rows() - 1);
    ShowRow(to);
    return model_->index(to - model_->Top(), std::max(currentIndex().column(), 0));
}

TColumn &TDBGrid::AddColumn(const std::string &fieldName, int width)
{
    TColumn column;
    column.FieldName = fieldName;
    column.TitleCaption = QString::fromStdString(fieldName);
    column.Width = width;
    columns_.push_back(std::move(column));
    ColumnsChanged();
    return columns_.back();
}

void TDBGrid::SetColumnTitle(int index, const QString &caption)
{
    columns_.at(std::size_t(index)).TitleCaption = caption;
    emit model_->headerDataChanged(Qt::Horizontal, index, index);
    ApplyWidth(index);
}

void TDBGrid::SetColumnMask(int index, const QString &maskText)
{
    columns_.at(std::size_t(index)).MaskText = maskText;
    viewport()->update();
}

QStringList TDBGrid::ColumnFields() const
{
    QStringList list;
    for (const TColumn &c : columns_)
        list << QString::fromStdString(c.FieldName);
    return list;
}

void TDBGrid::setColumnFields(const QStringList &fields)
{
    columns_.resize(std::size_t(fields.size()));
    for (qsizetype i = 0; i < fields.size(); ++i) {
        columns_[std::size_t(i)].FieldName = fields[i].toStdString();
        if (columns_[std::size_t(i)].TitleCaption.isEmpty())
            columns_[std::size_t(i)].TitleCaption = fields[i];
    }
    ColumnsChanged();
}

QStringList TDBGrid::ColumnTitles() const
{
    QStringList list;
    for (const TColumn &c : columns_)
        list << c.TitleCaption;
    return list;
}

void TDBGrid::setColumnTitles(const QStringList &titles)
{
    for (qsizetype i = 0; i < titles.size() && i < ColumnCount(); ++i)
        SetColumnTitle(int(i), titles[i]);
}

QStringList TDBGrid::ColumnWidths() const
{
    QStringList list;
    for (const TColumn &c : columns_)
        list << QString::number(c.Width);
    return list;
}

void TDBGrid::setColumnWidths(const QStringList &widths)
{
    for (qsizetype i = 0; i < widths.size() && i < ColumnCount(); ++i)
        columns_[std::size_t(i)].Width = widths[i].toInt();
    ApplyWidths();
}

void TDBGrid::ColumnsChanged()
{
    Reload();
    FollowCursor();
}

void TDBGrid::ApplyWidths()
{
    for (int c = 0; c < ColumnCount(); ++c)
        ApplyWidth(c);
}

// A column is as wide as stored, or as its title needs in the title font if
// more: a longer translation or a larger font widens it instead of cutting
// the title off. The stored width stays what it was, for the form to keep.
void TDBGrid::ApplyWidth(int column)
{
    QHeaderView *titles = horizontalHeader();
    if (column >= titles->count())
        return; // the model has not the column yet: its reset applies it
    const int width = std::max(columns_.at(std::size_t(column)).Width,
                               titles->sectionSizeHint(column));
    applyingWidths_ = true;
    titles->resizeSection(column, width);
    applyingWidths_ = false;
}

void TDBGrid::FitRows()
{
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
}

void TDBGrid::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        FitRows();
        ApplyWidths();
    }
}

void TDBGrid::FollowCursor()
{
    if (stale_ || !isVisible()) {
        stale_ = true; // the grid follows once it shows
        return;
    }
    TDataSet *set = dbctrls::ActiveDataSet(source_);
    int row = -1;
    if (set)
        Guarded([&] { row = set->RecNo() - 1; });
    if (row >= model_->Rows())
        CountRows(); // the row lies beyond those found
    if (row >= model_->Rows()) {
        Reload(); // rows came from elsewhere since they were counted
        CountRows();
    }
    model_->SetCurrentRow(row);
    const QScopedValueRollback<bool> following(following_, true);
    if (row < 0) {
        setCurrentIndex({});
        return;
    }
    // A row the view made current is in the window already: moving the
    // window under a click would select another row than the one clicked.
    if (!movedHere_)
        ShowRow(row);
    SyncCurrent();
    if (!movedHere_)
        scrollTo(currentIndex()); // across, to the current column
}

void TDBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    const int row = model_->Top() + current.row();
    if (!following_ && current.isValid()) {
        column_ = current.column();
        TDataSet *set = dbctrls::ActiveDataSet(source_);
        if (set && row != model_->CurrentRow()) {
            const QScopedValueRollback<bool> here(movedHere_, true);
            Guarded([&] { set->SetRecNo(row + 1); });
            // A move the dataset refused (an edit that could not be posted)
            // leaves the cursor where it was: the grid goes back there once
            // this change of its own current row is over.
            if (model_->CurrentRow() != row)
                QMetaObject::invokeMethod(this, &TDBGrid::FollowCursor, Qt::QueuedConnection);
        }
    }
    // The view scrolls to its new current row, as it does for a key, and
    // after a click only once it cannot be a double click.
    QTableView::currentChanged(current, previous);
}

} // namespace gatehold
