// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

#include "FieldDefs.h"
#include "gatehold_export.h"

#include <string>

namespace gatehold {

class TDataSet;

// One field of a dataset's current row. Owned by the dataset while it is
// open; a reference is good until the dataset closes.
class GATEHOLD_EXPORT TField {
public:
    const std::string &FieldName() const noexcept { return def_.Name; }
    TFieldType DataType() const noexcept { return def_.DataType; }
    bool ReadOnly() const noexcept { return def_.DataType == ftAutoInc; }
    TDataSet *DataSet() const noexcept { return dataSet_; }

    // The value in the current row (or in the row being edited). An empty
    // dataset, or an unassigned field of a new row, reads "" and 0.
    std::string AsString() const;
    // Text that is not a whole number raises EConvertError, and so does a
    // value beyond int for AsInteger.
    int AsInteger() const;
    long long AsLargeInt() const;
    bool IsNull() const;
    // Only in edit or insert state; a read-only field raises EDatabaseError,
    // text that an integer field cannot hold raises EConvertError.
    void SetAsString(const std::string &value);
    void SetAsInteger(int value);

private:
    friend class TDataSet;
    TField(TDataSet *dataSet, int index, TFieldDef def);

    TDataSet *dataSet_;
    int index_;
    TFieldDef def_;
};

} // namespace gatehold
