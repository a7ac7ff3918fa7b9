#pragma once

// What both engines share about a table: the Argon2id verifier of its
// password, and the rules a new table's definition must keep.

#include "FieldDefs.h"
#include "TableFile.h"

#include <string>

namespace gatehold::engine {

// The encoded verifier (algorithm, parameters, salt, hash) of `password`.
std::string MakeVerifier(const std::string &password, TKdfLimit kdf);
// Whether `password` is the one `verifier` was made from, byte for byte.
// Needs sodium_init.
bool Verifies(const std::string &verifier, const std::string &password);
// Raises EDatabaseError naming `tableName` when `key` cannot be a setting:
// empty, or one of the engine's own keys.
void CheckSettingKey(const std::string &tableName, const std::string &key);
// Raises EDatabaseError naming `tableName` when `definition` cannot be a table.
void CheckDefinition(const std::string &tableName, const TTableDef &definition);

} // namespace gatehold::engine
