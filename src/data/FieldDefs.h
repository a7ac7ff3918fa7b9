// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

/// \file
/// The fields and indexes a table has, or that its use needs.

#include "gatehold_export.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gatehold {

/// What a field holds.
enum TFieldType {
    ftString,  ///< text, kept byte for byte
    ftInteger, ///< 64-bit integer in the file, read as int
    ftAutoInc, ///< integer the table assigns on insert; read-only
    ftBlob,    ///< any bytes, zero bytes included
};

/// \return "text", "integer", "auto-increment" or "bytes": for messages.
GATEHOLD_EXPORT const char *FieldTypeName(TFieldType type) noexcept;

/// A field a table has, or one that a use of the table needs.
struct TFieldDef {
    std::string Name;               ///< exact, blanks included
    TFieldType DataType = ftString; ///< what it holds
    /// What an integer field holds when a new row does not say.
    std::int64_t Default = 0;
    /// The least value an integer field may hold for its use; a check
    /// reports others.
    std::int64_t Min = INT64_MIN;
    /// The greatest value an integer field may hold for its use.
    std::int64_t Max = INT64_MAX;
};

/// An index a table has, or one that a use of the table needs.
struct TIndexDef {
    std::string Fields;  ///< field names joined by ";", as IndexFieldNames takes them
    bool Unique = false; ///< whether no two rows may hold the same values
};

/// The fields and indexes of a table.
struct TTableDef {
    std::vector<TFieldDef> Fields; ///< in the table's order
    std::vector<TIndexDef> Indexes; ///< besides the row order
};

} // namespace gatehold
