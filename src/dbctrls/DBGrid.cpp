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
#include <QStyle>
#include <QToolTip>

#include <algorithm>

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
    // The scroll bar now, not at the view's next layout.
    executeDelayedItemsLayout();
}

void TDBGrid::GrowRows()
{
    if (model_->Counted())
        return;
    executeDelayedItemsLayout(); // whatever else is due, in full
    // Rows that come in below the last one in view change only the scroll
    // bar: the rows in view are not painted again for them.
    const int last = model_->rowCount() - 1;
    const bool below =
        last >= 0 && rowViewportPosition(last) + rowHeight(last) >= viewport()->height();
    const bool more = model_->GrowRows();
    // The scroll bar now, not at the view's next layout.
    rowsAddedBelow_ = below;
    executeDelayedItemsLayout();
    rowsAddedBelow_ = false;
    if (more && model_->rowCount() < kIdleRows)
        growTimer_.start();
}

void TDBGrid::doItemsLayout()
{
    if (rowsAddedBelow_)
        updateGeometries();
    else
        QTableView::doItemsLayout();
}

QModelIndex TDBGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    if (!model_->Counted()) {
        // Within the rows found so far, a move needs no more; to the end, or
        // off the last row found, it needs them all.
        const QModelIndex to = QTableView::moveCursor(cursorAction, modifiers);
        const bool towardsEnd = cursorAction == MoveEnd || cursorAction == MoveDown
                                || cursorAction == MovePageDown || cursorAction == MoveNext;
        if (!towardsEnd || (to.isValid() && to.row() < model_->rowCount() - 1))
            return to;
        CountRows();
    }
    return QTableView::moveCursor(cursorAction, modifiers);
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
    if (row >= model_->rowCount())
        CountRows(); // the row lies beyond the first block
    if (row >= model_->rowCount()) {
        Reload(); // rows came from elsewhere since they were counted
        CountRows();
    }
    model_->SetCurrentRow(row);
    following_ = true;
    if (row >= 0) {
        const QModelIndex at = model_->index(row, std::max(currentIndex().column(), 0));
        setCurrentIndex(at);
        scrollTo(at);
    } else {
        setCurrentIndex({});
    }
    following_ = false;
}

void TDBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (following_ || !current.isValid() || current.row() == model_->CurrentRow())
        return;
    TDataSet *set = dbctrls::ActiveDataSet(source_);
    if (!set)
        return;
    const int row = current.row();
    Guarded([&] { set->SetRecNo(row + 1); });
    // A move the dataset refused (an edit that could not be posted) leaves
    // the cursor where it was: the grid goes back there once this change of
    // its own current row is over.
    if (model_->CurrentRow() != row)
        QMetaObject::invokeMethod(this, &TDBGrid::FollowCursor, Qt::QueuedConnection);
}

} // namespace gatehold
