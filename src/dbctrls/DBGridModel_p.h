// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

#include "DataSet.h"

#include <QAbstractTableModel>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace gatehold {
class TDBGrid;
}

namespace gatehold::dbctrls {

// The rows of a grid's dataset, read by place in blocks as the view asks for
// them. The view's rows are a window on the dataset's: as many as the grid
// can show, from Top(); the grid moves the window as it scrolls, so nothing
// the view or its headers keep grows with the rows. The first block is read
// when the rows change; when it is full, the rows beyond it are found only
// after the grid has shown it, so a table of any size shows its first rows
// at once: a short step at a time (GrowRows, which is also how the view
// fetches more when the window comes to the last row found), or all at once
// (CountRows) when a move needs them. A bounded number of blocks is kept,
// the least recently used dropped first; nothing is kept per row.
class TDBGridModel final : public QAbstractTableModel {
public:
    static constexpr int kBlockRows = 64;
    static constexpr std::size_t kMaxBlocks = 48;

    explicit TDBGridModel(TDBGrid &grid);

    // The rows in the window.
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The rows changed: forget what was read, and read the first block.
    void Reload();
    // The dataset's rows found so far.
    int Rows() const noexcept { return rows_; }
    // Whether Rows() is the number of rows, not just those found so far.
    bool Counted() const noexcept { return counted_; }
    // The dataset's row shown first, at the view's row 0.
    int Top() const noexcept { return top_; }
    // The window moves: its rows show the dataset's from `top`.
    void SetTop(int top);
    // The view has room for this many rows, the last perhaps cut short.
    void SetWindow(int rows);
    // Counts the rows, once per change of the rows.
    void CountRows();
    // One step towards the number of rows: the rows after those known are
    // read, in one read that should take about `budget`. Returns whether rows remain to be found. Reading on
    // from the last row known never counts the rows, which on a large table
    // keeps the grid busy for as long as the count takes.
    bool GrowRows(std::chrono::steady_clock::duration budget = kGrowStep);
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    // A step of GrowRows takes about this long: a key pressed meanwhile
    // waits no longer.
    static constexpr std::chrono::milliseconds kGrowStep{2};
    // The columns changed: resolve their fields again.
    void ColumnsChanged();
    // The dataset's current row, or -1; the row indicator and the row being
    // edited are shown there.
    int CurrentRow() const noexcept { return currentRow_; }
    void SetCurrentRow(int row);
    // The current row's values or state changed.
    void CurrentRowChanged();

private:
    TDataSet *dataSet() const;
    int windowRows() const noexcept { return std::clamp(rows_ - top_, 0, window_); }
    // Applies `change`, after which the window shows `rows` rows found from
    // `top`, `window` at most: the view hears of the rows that come or go
    // at the window's end.
    template <class Change>
    void reshape(int rows, int top, int window, Change change);
    // The window's first `rows` rows show other rows of the dataset.
    void shifted(int rows);
    // The view's row of a dataset's row, or -1 outside the window.
    int viewRow(int row) const noexcept;
    const std::vector<TRowText> &block(int index) const;

    TDBGrid &grid_;
    int rows_ = 0;
    bool counted_ = true;
    int top_ = 0;
    int window_ = 1;
    int growRows_ = kFirstGrowRows; // the rows of GrowRows's next read
    // The first step reads as many rows as a QSqlTableModel's first fetch.
    static constexpr int kFirstGrowRows = 256;
    static constexpr int kMaxGrowRows = 4096;
    int currentRow_ = -1;
    std::vector<int> fieldIndex_; // per column: the field's index, or -1
    std::vector<TFieldType> fieldType_;

    struct Block {
        std::vector<TRowText> rows;
        std::uint64_t lastUse = 0;
    };
    mutable std::unordered_map<int, Block> blocks_;
    mutable std::uint64_t uses_ = 0;
};

} // namespace gatehold::dbctrls
