// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

/// \file
/// Datasets: rows of a table, one of them current.

#include "Component.h"
#include "Field.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gatehold {

class TDataSource;
class TTable;
namespace engine {
class Table;
}
class TDataSetAccess;

/// What a dataset is doing.
enum TDataSetState {
    dsInactive, ///< closed
    dsBrowse,   ///< open, its current row as read
    dsEdit,     ///< the current row being changed
    dsInsert    ///< a new row being made
};

/// A row as a control that shows many rows reads it: each field's value as
/// AsString reads it.
struct TRowText {
    long long RowId = 0;             ///< the row's identity in its table
    std::vector<std::string> Values; ///< in field order
};

/// One row that a dataset wrote: each field's value as AsString reads it, in
/// field order, before (none for a new row) and after (none for a deleted one).
struct TRowWrite {
    /// The row's values before the write, and after it.
    ///@{
    std::optional<std::vector<std::string>> Before, After;
    ///@}
};
/// Told of each row a dataset writes (TDataSet::SetWriteObserver).
using TWriteObserver = std::function<void(const TRowWrite &)>;

/// \brief Rows of a table, one of them current, seen in an order and through
/// a filter.
///
/// Used from one thread. Every operation on a closed dataset raises
/// EDatabaseError, and so does a write outside edit or insert state; what the
/// engine refuses raises EDBEngineError.
class GATEHOLD_EXPORT TDataSet : public TComponent {
    Q_OBJECT

public:
    /// \param owner The component that destroys this one, or null.
    explicit TDataSet(TComponent *owner = nullptr);
    /// Closes.
    ~TDataSet() override;

    /// \return Whether the dataset is open.
    bool Active() const noexcept;
    /// Opens or closes.
    /// \throws EDatabaseError and EDBEngineError when the table cannot be opened.
    void SetActive(bool active);
    /// Opens, as SetActive(true) does.
    void Open() { SetActive(true); }
    /// \brief Closes; drops a pending edit or insert; never raises.
    ///
    /// The data sources hear of it once the dataset is inactive: State() is
    /// dsInactive, and the fields are still found by name, reading empty,
    /// until they have all heard. What a source throws then is dropped.
    void Close() noexcept;
    /// \return What the dataset is doing.
    TDataSetState State() const noexcept;

    /// \name Moving
    /// Moving first posts an edit with changes and cancels one without.
    /// \throws EDatabaseError on a closed dataset; EDBEngineError when the
    ///         post is refused.
    ///@{
    void First(); ///< to the first row
    void Next();  ///< to the next row, or Eof()
    void Prior(); ///< to the row before, or Bof()
    void Last();  ///< to the last row
    ///@}
    /// \return Whether a move went past the last row, or there is none.
    bool Eof();
    /// \return Whether a move went before the first row, or there is none.
    bool Bof();
    /// \return Whether the filter lets no row through; reads one row at most.
    bool IsEmpty();

    /// Puts the current row into edit state; on an empty dataset, starts an
    /// insert.
    void Edit();
    /// Starts a new row, in insert state.
    void Insert();
    /// \brief One committed write.
    ///
    /// When the write fails the row stays in its state; once it has
    /// committed, the dataset is in browse state on the row written, even
    /// when reading the row back fails.
    /// \throws EDatabaseError outside edit or insert state.
    /// \throws EDBEngineError for what the engine refuses (KeyViolation,
    ///         RecordChanged, Busy, ...).
    void Post();
    /// Drops the changes of an edit or insert: browse state again.
    void Cancel();
    /// Deletes the current row; the next one (or else the one before) becomes
    /// current.
    /// \throws EDBEngineError for what the engine refuses (RecordDeleted, ...).
    void Delete();
    /// Reads the current row again, as other processes may have changed it.
    void Refresh();

    /// \return The filter's text; a filter hides the rows for which it is
    ///         false from navigation, RecordCount and FindKey.
    std::string Filter() const;
    /// Sets the filter's text. Checked when set.
    /// \throws EDatabaseError for a malformed text, or unknown field names
    ///         when the dataset is open and filtered; the filter in force
    ///         before stays.
    void SetFilter(const std::string &filter);
    /// \return Whether the filter is in force.
    bool Filtered() const noexcept;
    /// Puts the filter in force, or out of it.
    /// \throws EDatabaseError for field names the open dataset lacks; the
    ///         filter in force before stays.
    void SetFiltered(bool filtered);
    /// \brief The rows that the filter lets through.
    ///
    /// Counted once for each change of the rows that the dataset sees (its own
    /// writes, a new order or filter, Refresh); rows that another program adds
    /// show after a Refresh. Whether there is any row at all is IsEmpty's,
    /// which reads one row instead of counting them all.
    int RecordCount();

    /// \return The current row's place among the rows the filter lets
    ///         through, from 1; 0 in an empty dataset and while a new row is
    ///         being inserted.
    int RecNo();
    /// Makes the row at that place current; a move, so an edit is posted
    /// first.
    /// \throws EDatabaseError for a place without a row.
    void SetRecNo(int recNo);
    /// \return Whether Next (`forward`) or Prior would reach another row.
    bool CanMove(bool forward);
    /// \brief Up to `count` rows from place `first` (from 0) on, in the order,
    /// without moving the current row.
    ///
    /// Reading near rows read before, or near either end, costs what reading
    /// those rows costs, however far down they are. The first rows, and those
    /// next to rows read before, are read without counting the rows: a grid
    /// shows its first rows before anything has counted them.
    std::vector<TRowText> ReadRows(int first, int count);

    /// \return How many fields each row has.
    int FieldCount() const;
    /// \return The field at `index`, from 0, in the table's order.
    TField &Fields(int index) const;
    /// \return The field of that name, ASCII letters compared without case
    ///         like the engine's names; null when there is none.
    TField *FindField(const std::string &name) const;
    /// \return The field of that name, as FindField finds it.
    /// \throws EDatabaseError naming it when there is none.
    TField &FieldByName(const std::string &name) const;

    /// \brief Sets what is told of each row that Post or Delete writes.
    ///
    /// Told inside the write's transaction, so that what it records lands with
    /// the write or not at all; what it throws undoes the write. One observer;
    /// none to stop.
    void SetWriteObserver(TWriteObserver observer);

    /// \return How many data sources are bound to the dataset.
    int DataSourceCount() const;
    /// \return The bound data source at `index`, from 0.
    TDataSource *DataSources(int index) const;

protected:
    /// Re-reads the order fields on an open dataset, keeping the current row.
    void OrderChanged();
    /// Makes the first row of the order whose first field equals the key
    /// (`text`, or else `number`) current.
    /// \return False, and nothing moves, when there is none.
    bool Seek(const std::string *text, const long long *number);
    /// \throws EDatabaseError when the dataset is closed.
    void CheckActive() const;

private:
    // The engine's side, for the table classes of this library only.
    friend class TTable;
    friend class TDataSetAccess;
    // Subclasses open the engine table, and say which fields give the order.
    virtual std::unique_ptr<engine::Table> OpenTable() = 0;
    virtual std::vector<int> OrderFields(const engine::Table &table) const = 0;
    virtual void TableClosed() noexcept {}
    // The open engine table; raises EDatabaseError when the dataset is closed.
    engine::Table &EngineTable() const;

    void CheckFields() const;
    friend class TField;
    friend class TDataSource;
    void DetachSource(TDataSource *source) noexcept;
    struct Private;
    std::unique_ptr<Private> const d;
};

} // namespace gatehold
