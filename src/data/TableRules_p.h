// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// The rules every engine keeps about a table: what a new table's definition
// may hold, and which names its settings may take.

#include "FieldDefs.h"

#include <string>
#include <string_view>

namespace gatehold::engine {

// The keys each engine keeps in a table's metadata for itself, beside the
// table's settings.
constexpr const char *kFormatVersionKey = "format-version";
constexpr const char *kPasswordVerifierKey = "password-verifier";
// Written beside the verifier when a table is made protected, so that a
// verifier deleted afterwards leaves a table that opens for nobody rather
// than for everybody. Tables made before it was written have only the
// verifier, and open as they always did.
constexpr const char *kProtectedMarkKey = "password-protected";

// Names SQLite keeps for the row id. No engine takes them for a field, so
// that a table copies between engines.
bool IsReservedName(std::string_view name);
// Raises EDatabaseError naming `tableName` when `key` cannot be a setting:
// empty, or one of the engine's own keys.
void CheckSettingKey(const std::string &tableName, const std::string &key);
// Raises EDatabaseError naming `tableName` when `definition` cannot be a table.
void CheckDefinition(const std::string &tableName, const TTableDef &definition);

// A write whose row is not as it was read: the engine error RecordDeleted
// when the row is gone, RecordChanged when someone else changed it.
[[noreturn]] void RaiseRowNotWritten(const std::string &tableName, bool deleted);

} // namespace gatehold::engine
