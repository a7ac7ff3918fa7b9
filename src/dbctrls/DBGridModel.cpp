// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "DBGridModel_p.h"

#include "Application.h"
#include "DBGrid.h"
#include "DataLink_p.h"
#include "FieldText_p.h"

#include <QFont>

#include <algorithm>
#include <climits>

namespace gatehold::dbctrls {

TDBGridModel::TDBGridModel(TDBGrid &grid) : grid_(grid) {}

TDataSet *TDBGridModel::dataSet() const
{
    return ActiveDataSet(grid_.DataSource());
}

int TDBGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : windowRows();
}

int TDBGridModel::viewRow(int row) const noexcept
{
    return row >= top_ && row - top_ < windowRows() ? row - top_ : -1;
}

int TDBGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : grid_.ColumnCount();
}

template <class Change>
void TDBGridModel::reshape(int rows, int top, int window, Change change)
{
    const int before = windowRows();
    const int now = std::clamp(rows - top, 0, window);
    if (now > before) {
        beginInsertRows({}, before, now - 1);
        change();
        endInsertRows();
    } else if (now < before) {
        beginRemoveRows({}, now, before - 1);
        change();
        endRemoveRows();
    } else {
        change();
    }
}

void TDBGridModel::SetWindow(int rows)
{
    rows = std::max(rows, 1);
    if (rows != window_)
        reshape(rows_, top_, rows, [&] { window_ = rows; });
}

void TDBGridModel::SetTop(int top)
{
    top = std::clamp(top, 0, std::max(rows_ - 1, 0));
    if (top == top_)
        return;
    const int kept = std::min(windowRows(), std::clamp(rows_ - top, 0, window_));
    reshape(rows_, top, window_, [&] { top_ = top; });
    shifted(kept);
}

void TDBGridModel::shifted(int rows)
{
    if (rows <= 0)
        return;
    emit dataChanged(index(0, 0), index(rows - 1, std::max(columnCount() - 1, 0)));
    emit headerDataChanged(Qt::Vertical, 0, rows - 1);
}

void TDBGridModel::Reload()
{
    beginResetModel();
    blocks_.clear();
    rows_ = 0;
    top_ = 0;
    currentRow_ = -1;
    counted_ = true;
    growRows_ = kFirstGrowRows;
    ColumnsChanged();
    if (TDataSet *set = dataSet()) {
        // The first block, which the first paint needs anyway, says how many
        // rows there are when it is not full. A read that fails (the file
        // went away) shows an empty grid; the error is the application's to
        // hear.
        Guarded([&] {
            Block first;
            first.rows = set->ReadRows(0, kBlockRows);
            first.lastUse = ++uses_;
            rows_ = int(first.rows.size());
            counted_ = rows_ < kBlockRows;
            blocks_.emplace(0, std::move(first));
        });
    }
    endResetModel();
}

void TDBGridModel::CountRows()
{
    if (counted_)
        return;
    counted_ = true;
    TDataSet *set = dataSet();
    if (!set)
        return;
    int rows = rows_;
    // A count that fails keeps the rows read so far; the error is the
    // application's to hear.
    Guarded([&] { rows = set->RecordCount(); });
    if (rows == rows_)
        return;
    // Rows may have gone away since the first block was read.
    const int top = std::clamp(top_, 0, std::max(rows - 1, 0));
    const bool moved = top != top_;
    reshape(rows, top, window_, [&] {
        rows_ = rows;
        top_ = top;
        if (currentRow_ >= rows_)
            currentRow_ = -1;
    });
    if (moved)
        shifted(windowRows());
}

bool TDBGridModel::GrowRows(std::chrono::steady_clock::duration budget)
{
    if (counted_)
        return false;
    TDataSet *set = dataSet();
    if (!set) {
        counted_ = true;
        return false;
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    std::size_t found = 0;
    bool read = false;
    // Only how many rows there are is kept: the blocks the view shows are
    // read again when it shows them. A read that fails keeps the rows known
    // so far; the error is the application's to hear.
    Guarded([&] {
        found = set->ReadRows(rows_, growRows_).size();
        read = true;
    });
    const Clock::duration took = Clock::now() - start;
    const bool more = read && found == std::size_t(growRows_);
    // The next read's size, from this one's pace: the steps stay short on a
    // slow disk or a server, and few on a fast one. It at most doubles, as
    // rows just read are in the cache and those after them may not be.
    if (more && took.count() > 0) {
        const double pace = double(budget.count()) / double(took.count());
        growRows_ = int(std::clamp(double(growRows_) * pace, double(kBlockRows),
                                   double(std::min(2 * growRows_, kMaxGrowRows))));
    }
    const int rows = int(std::min<std::size_t>(std::size_t(rows_) + found, INT_MAX));
    counted_ = !more;
    reshape(rows, top_, window_, [&] { rows_ = rows; });
    return more;
}

// Only a window that has come to the last row found fetches more: the rows
// are not read through while the view shows others.
bool TDBGridModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && !counted_ && top_ + window_ >= rows_;
}

void TDBGridModel::fetchMore(const QModelIndex &parent)
{
    if (!parent.isValid())
        grid_.GrowRows(); // the scroll bar spans the rows found
}

void TDBGridModel::ColumnsChanged()
{
    fieldIndex_.assign(std::size_t(grid_.ColumnCount()), -1);
    fieldType_.assign(std::size_t(grid_.ColumnCount()), ftString);
    TDataSet *set = dataSet();
    if (!set)
        return;
    for (int c = 0; c < grid_.ColumnCount(); ++c) {
        TField *field = set->FindField(grid_.Columns(c).FieldName);
        for (int i = 0; field && i < set->FieldCount(); ++i)
            if (&set->Fields(i) == field) {
                fieldIndex_[std::size_t(c)] = i;
                fieldType_[std::size_t(c)] = field->DataType();
            }
    }
}

const std::vector<TRowText> &TDBGridModel::block(int index) const
{
    auto it = blocks_.find(index);
    if (it == blocks_.end()) {
        if (blocks_.size() >= kMaxBlocks) {
            const auto oldest = std::min_element(blocks_.begin(), blocks_.end(),
                                                 [](const auto &a, const auto &b) {
                                                     return a.second.lastUse < b.second.lastUse;
                                                 });
            blocks_.erase(oldest);
        }
        Block fresh;
        if (TDataSet *set = dataSet())
            Guarded([&] { fresh.rows = set->ReadRows(index * kBlockRows, kBlockRows); });
        it = blocks_.emplace(index, std::move(fresh)).first;
    }
    it->second.lastUse = ++uses_;
    return it->second.rows;
}

QVariant TDBGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= grid_.ColumnCount())
        return {};
    const std::size_t column = std::size_t(index.column());
    if (role == Qt::TextAlignmentRole) {
        const TFieldType type = fieldType_[column];
        return QVariant::fromValue(Qt::AlignVCenter
                                   | (type == ftInteger || type == ftAutoInc ? Qt::AlignRight
                                                                             : Qt::AlignLeft));
    }
    if (role != Qt::DisplayRole)
        return {};
    const TColumn &col = grid_.Columns(index.column());
    if (!col.MaskText.isEmpty())
        return col.MaskText;
    const int field = fieldIndex_[column];
    TDataSet *set = dataSet();
    if (field < 0 || !set)
        return {};
    const int row = top_ + index.row();
    // The row being edited shows what has been typed so far.
    if (row == currentRow_ && (set->State() == dsEdit || set->State() == dsInsert)) {
        QString text;
        Guarded([&] { text = FieldText(set->Fields(field).AsString(), fieldType_[column]); });
        return text;
    }
    const std::vector<TRowText> &rows = block(row / kBlockRows);
    const std::size_t at = std::size_t(row % kBlockRows);
    if (at >= rows.size())
        return {}; // rows went away since they were counted
    return FieldText(rows[at].Values[std::size_t(field)], fieldType_[column]);
}

QVariant TDBGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole && section >= 0 && section < grid_.ColumnCount())
            return grid_.Columns(section).TitleCaption;
        return {};
    }
    // The row indicator: where the cursor is, and whether its row is being
    // edited.
    if (role != Qt::DisplayRole || section < 0 || top_ + section != currentRow_)
        return {};
    TDataSet *set = dataSet();
    if (set && (set->State() == dsEdit || set->State() == dsInsert))
        return QStringLiteral("I");
    return QString(QChar(0x25B8)); // a small right-pointing triangle
}

void TDBGridModel::SetCurrentRow(int row)
{
    if (row == currentRow_)
        return;
    const int old = viewRow(currentRow_);
    currentRow_ = row;
    if (old >= 0) {
        emit headerDataChanged(Qt::Vertical, old, old);
        emit dataChanged(index(old, 0), index(old, columnCount() - 1));
    }
    CurrentRowChanged();
}

void TDBGridModel::CurrentRowChanged()
{
    const int at = viewRow(currentRow_);
    if (at < 0)
        return;
    emit headerDataChanged(Qt::Vertical, at, at);
    emit dataChanged(index(at, 0), index(at, columnCount() - 1));
}

} // namespace gatehold::dbctrls
