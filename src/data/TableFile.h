#pragma once

// Table files: creating one, checking one, and the layout of the users table.
// Applications never create tables; the gatehold tool does.

#include "FieldDefs.h"
#include "gatehold_export.h"

#include <optional>
#include <string>
#include <vector>

namespace gatehold {

// The file of a table: `tableName` in `directory`, with the driver's ".db"
// when the name has no extension.
GATEHOLD_EXPORT std::string TableFileName(const std::string &directory,
                                          const std::string &tableName);

// How hard the password verifier of a protected table is to compute.
// Min is for tests; Interactive (64 MiB) is the usual choice.
enum class TKdfLimit { Min, Interactive, Moderate };

// Creates an empty table file. With a password the table is protected: it
// opens only when the session holds exactly those bytes. Refuses an existing
// file (EDBEngineError TableExists) and leaves nothing behind on failure.
GATEHOLD_EXPORT void CreateTable(const std::string &fileName, const TTableDef &definition,
                                 const std::optional<std::string> &password,
                                 TKdfLimit kdf = TKdfLimit::Interactive);

// The users table: "User Name", "Real Name", "Password", "UserId", "Access"
// and its three indexes.
GATEHOLD_EXPORT TTableDef UsersTableDef();

// Reads a whole table file and lists what is wrong with it: not a table file,
// damage, a field or index of `needs` that it lacks. Empty when it is sound.
// Needs no password and shows no values.
GATEHOLD_EXPORT std::vector<std::string> CheckTable(const std::string &fileName,
                                                    const TTableDef &needs);

GATEHOLD_EXPORT bool IsTableProtected(const std::string &fileName);

} // namespace gatehold
