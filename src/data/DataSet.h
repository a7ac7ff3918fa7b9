// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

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
namespace data {
// The open engine table under `table`, for the code of this library that
// keeps its own state beside a table (side tables, holds, transactions).
// Raises EDatabaseError when the table is closed.
engine::Table &EngineOf(TTable &table);
}

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

// A row as a control that shows many rows reads it: each field's value as
// AsString reads it.
struct TRowText {
    long long RowId = 0; // the row's identity in its table
    std::vector<std::string> Values; // in field order
};

// One row that a dataset wrote: each field's value as AsString reads it, in
// field order, before (none for a new row) and after (none for a deleted one).
struct TRowWrite {
    std::optional<std::vector<std::string>> Before, After;
};
using TWriteObserver = std::function<void(const TRowWrite &)>;

// Rows of a table, one of them current, seen in an order and through a
// filter. Used from one thread. Every operation on a closed dataset raises
// EDatabaseError, and so does a write outside edit or insert state; what the
// engine refuses raises EDBEngineError.
class GATEHOLD_EXPORT TDataSet : public TComponent {
    Q_OBJECT

public:
    explicit TDataSet(TComponent *owner = nullptr);
    ~TDataSet() override; // closes

    bool Active() const noexcept;
    void SetActive(bool active);
    void Open() { SetActive(true); }
    // Drops a pending edit or insert; never raises. The data sources hear of
    // it once the dataset is inactive: State() is dsInactive, and the fields
    // are still found by name, reading empty, until they have all heard.
    // What a source throws then is dropped.
    void Close() noexcept;
    TDataSetState State() const noexcept;

    // Moving first posts an edit with changes and cancels one without.
    void First();
    void Next();
    void Prior();
    void Last();
    bool Eof();
    bool Bof();
    bool IsEmpty();

    // Edit on an empty dataset starts an insert.
    void Edit();
    void Insert();
    // One committed write. When the write fails the row stays in its state;
    // once it has committed, the dataset is in browse state on the row
    // written, even when reading the row back fails.
    void Post();
    void Cancel();
    // Deletes the current row; the next one (or else the one before) becomes
    // current.
    void Delete();
    // Reads the current row again, as other processes may have changed it.
    void Refresh();

    // A filter hides the rows for which it is false from navigation,
    // RecordCount and FindKey. The text is checked when it is set, and its
    // field names when the dataset is open and filtered; both raise
    // EDatabaseError and keep the filter in force before.
    std::string Filter() const;
    void SetFilter(const std::string &filter);
    bool Filtered() const noexcept;
    void SetFiltered(bool filtered);
    // The rows that the filter lets through, counted once for each change of
    // the rows that the dataset sees (its own writes, a new order or filter,
    // Refresh); rows that another program adds show after a Refresh.
    // Whether there is any row at all is IsEmpty's, which reads one row
    // instead of counting them all.
    int RecordCount();

    // The current row's place among the rows the filter lets through, from
    // 1; 0 in an empty dataset and while a new row is being inserted.
    int RecNo();
    // Makes the row at that place current; a move, so an edit is posted
    // first. A place without a row raises EDatabaseError.
    void SetRecNo(int recNo);
    // Whether Next (forward) or Prior would reach another row.
    bool CanMove(bool forward);
    // Up to `count` rows from place `first` (from 0) on, in the order, without
    // moving the current row. Reading near rows read before, or near either
    // end, costs what reading those rows costs, however far down they are.
    // The first rows, and those next to rows read before, are read without
    // counting the rows: a grid shows its first rows before anything has
    // counted them.
    std::vector<TRowText> ReadRows(int first, int count);

    int FieldCount() const;
    TField &Fields(int index) const;
    // ASCII letters compared without case, like the engine's names.
    TField *FindField(const std::string &name) const;
    TField &FieldByName(const std::string &name) const; // raises EDatabaseError naming it

    // Told of each row that Post or Delete writes, inside the write's
    // transaction, so that what it records lands with the write or not at
    // all; what it throws undoes the write. One observer; none to stop.
    void SetWriteObserver(TWriteObserver observer);

    int DataSourceCount() const;
    TDataSource *DataSources(int index) const;

protected:
    // Re-reads the order fields on an open dataset, keeping the current row.
    void OrderChanged();
    // Makes the first row of the order whose first field equals `key`
    // current: false, and nothing moves, when there is none.
    bool Seek(const std::string *text, const long long *number);
    void CheckActive() const;

private:
    // The engine's side, for the table classes of this library only.
    friend class TTable;
    friend engine::Table &data::EngineOf(TTable &table);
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
