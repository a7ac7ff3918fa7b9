// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// The table-file format, and reading a file's layout (its fields, indexes,
// password verifier and settings) without reading a row.

#include "FieldDefs.h"
#include "TableRules_p.h"
#include "sqlite/SqliteConnection_p.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace gatehold::sqlite {

// The file format: SQLite's header carries our application id ("GTHD") and
// format version; the rows live in "data", our own facts in "gatehold_meta".
constexpr std::int32_t kApplicationId = 0x47544844;
constexpr int kFormatVersion = 1;
constexpr const char *kDataTable = "data";
constexpr const char *kMetaTable = "gatehold_meta";
constexpr const char *kVerifierKey = engine::kPasswordVerifierKey;

struct FileLayout {
    std::vector<TFieldDef> fields;
    std::string verifier; // empty for a table without a password
    bool markedProtected = false; // made protected: a missing verifier is damage
    std::map<std::string, std::string> settings; // the other keys of gatehold_meta
};

// Checks that the connection holds one of our tables and reads its fields and
// verifier; raises NotATable (naming what is wrong) otherwise.
FileLayout ReadLayout(const Connection &connection);

// The fields of each index on the data table, with its uniqueness.
std::vector<TIndexDef> ReadIndexes(const Connection &connection);

} // namespace gatehold::sqlite
