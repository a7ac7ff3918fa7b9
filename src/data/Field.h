// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

/// \file
/// One field of a dataset's current row.

#include "FieldDefs.h"
#include "gatehold_export.h"

#include <string>

namespace gatehold {

class TDataSet;

/// \brief One field of a dataset's current row.
///
/// Owned by the dataset while it is open; a reference is good until the
/// dataset closes.
class GATEHOLD_EXPORT TField {
public:
    /// \return The field's name in its table.
    const std::string &FieldName() const noexcept { return def_.Name; }
    /// \return What the field holds.
    TFieldType DataType() const noexcept { return def_.DataType; }
    /// \return Whether the field cannot be written: the table assigns it.
    bool ReadOnly() const noexcept { return def_.DataType == ftAutoInc; }
    /// \return The dataset whose row this is.
    TDataSet *DataSet() const noexcept { return dataSet_; }

    /// \return The value in the current row (or in the row being edited). An
    ///         empty dataset, or an unassigned field of a new row, reads "".
    std::string AsString() const;
    /// \return The value as a number; 0 where AsString reads "".
    /// \throws EConvertError for text that is not a whole number, or a value
    ///         beyond int.
    int AsInteger() const;
    /// \return The value as a number; 0 where AsString reads "".
    /// \throws EConvertError for text that is not a whole number.
    long long AsLargeInt() const;
    /// \return Whether the field holds no value (NULL, not "").
    bool IsNull() const;
    /// Writes the value into the row being edited or inserted.
    /// \throws EDatabaseError outside edit or insert state, and for a
    ///         read-only field.
    /// \throws EConvertError for text that an integer field cannot hold.
    void SetAsString(const std::string &value);
    /// Writes the number, as SetAsString writes its decimal text.
    /// \throws EDatabaseError as SetAsString does.
    void SetAsInteger(int value);

private:
    friend class TDataSet;
    TField(TDataSet *dataSet, int index, TFieldDef def);

    TDataSet *dataSet_;
    int index_;
    TFieldDef def_;
};

} // namespace gatehold
