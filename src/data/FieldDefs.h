// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

#include "gatehold_export.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gatehold {

enum TFieldType {
    ftString,  // text, kept byte for byte
    ftInteger, // 64-bit integer in the file, read as int
    ftAutoInc, // integer the table assigns on insert; read-only
    ftBlob,    // any bytes, zero bytes included
};

// "text", "integer", "auto-increment", "bytes": for messages.
GATEHOLD_EXPORT const char *FieldTypeName(TFieldType type) noexcept;

// A field a table has, or one that a use of the table needs.
struct TFieldDef {
    std::string Name;
    TFieldType DataType = ftString;
    // What an integer field holds when a new row does not say.
    std::int64_t Default = 0;
    // The values an integer field may hold for its use; a check reports others.
    std::int64_t Min = INT64_MIN;
    std::int64_t Max = INT64_MAX;
};

struct TIndexDef {
    std::string Fields; // field names joined by ";", as IndexFieldNames takes them
    bool Unique = false;
};

struct TTableDef {
    std::vector<TFieldDef> Fields;
    std::vector<TIndexDef> Indexes;
};

} // namespace gatehold
