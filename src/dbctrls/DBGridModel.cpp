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
    return parent.isValid() ? 0 : rows_;
}

int TDBGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : grid_.ColumnCount();
}

void TDBGridModel::Reload()
{
    beginResetModel();
    blocks_.clear();
    rows_ = 0;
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
    if (rows > rows_) {
        beginInsertRows({}, rows_, rows - 1);
        rows_ = rows;
        endInsertRows();
    } else if (rows < rows_) {
        // Rows went away since the first block was read.
        beginRemoveRows({}, rows, rows_ - 1);
        rows_ = rows;
        if (currentRow_ >= rows_)
            currentRow_ = -1;
        endRemoveRows();
    }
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
    if (rows > rows_) {
        beginInsertRows({}, rows_, rows - 1);
        rows_ = rows;
        endInsertRows();
    }
    return more;
}

bool TDBGridModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && !counted_;
}

void TDBGridModel::fetchMore(const QModelIndex &parent)
{
    if (!parent.isValid())
        GrowRows();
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
    // The row being edited shows what has been typed so far.
    if (index.row() == currentRow_ && (set->State() == dsEdit || set->State() == dsInsert)) {
        QString text;
        Guarded([&] { text = FieldText(set->Fields(field).AsString(), fieldType_[column]); });
        return text;
    }
    const std::vector<TRowText> &rows = block(index.row() / kBlockRows);
    const std::size_t at = std::size_t(index.row() % kBlockRows);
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
    if (role != Qt::DisplayRole || section != currentRow_)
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
    const int old = currentRow_;
    currentRow_ = row;
    if (old >= 0 && old < rows_) {
        emit headerDataChanged(Qt::Vertical, old, old);
        emit dataChanged(index(old, 0), index(old, columnCount() - 1));
    }
    CurrentRowChanged();
}

void TDBGridModel::CurrentRowChanged()
{
    if (currentRow_ < 0 || currentRow_ >= rows_)
        return;
    emit headerDataChanged(Qt::Vertical, currentRow_, currentRow_);
    emit dataChanged(index(currentRow_, 0), index(currentRow_, columnCount() - 1));
}

} // namespace gatehold::dbctrls
