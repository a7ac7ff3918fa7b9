// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

/// \file
/// What data-aware controls bind to.

#include "Component.h"
#include "DataSet.h"

#include <memory>

namespace gatehold {

/// \brief What data-aware controls bind to: one dataset, and word of what
/// happens to it.
///
/// A control that lets a person type calls Edit() first.
class GATEHOLD_EXPORT TDataSource : public TComponent {
    Q_OBJECT

public:
    /// \param owner The component that destroys this one, or null.
    explicit TDataSource(TComponent *owner = nullptr);
    ~TDataSource() override;

    /// \return The dataset bound to, or null.
    TDataSet *DataSet() const noexcept;
    /// Binds to `dataSet`, or to none with null.
    void SetDataSet(TDataSet *dataSet);
    /// \return Whether Edit() puts a browsed row into edit state; on by default.
    bool AutoEdit() const noexcept;
    /// Sets whether Edit() puts a browsed row into edit state.
    void SetAutoEdit(bool autoEdit) noexcept;
    /// \return The dataset's state; dsInactive without one.
    TDataSetState State() const noexcept;
    /// With AutoEdit, an open dataset in browse state goes into edit state.
    /// \return Whether the row can now be written.
    /// \throws EDatabaseError and EDBEngineError as TDataSet::Edit does.
    bool Edit();

signals:
    /// The state changed: opened, closed, edit, insert, back to browse.
    void StateChanged();
    /// `field` changed in the row being edited; with nullptr, the current row
    /// changed or moved, or the rows themselves changed (filter, order, a
    /// write, a refresh): read everything again.
    void DataChanged(gatehold::TField *field);
    /// The rows themselves changed (opened, closed, filtered, ordered anew,
    /// written, deleted or read again): places and the count may differ.
    /// Comes before the DataChanged(nullptr) of the same change.
    void DataSetChanged();
    /// A post is about to write the row: controls put in what they hold.
    void UpdateData();

private:
    friend class TDataSet;
    struct Private;
    std::unique_ptr<Private> const d;
};

} // namespace gatehold
