#pragma once

// Table files: creating one, checking one, and the layout of the users table.
// Applications never create tables; the gatehold tool does.

#include "FieldDefs.h"
#include "gatehold_export.h"

#include <functional>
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

// Creates a table file, whole or not at all. With a password the table is
// protected: it opens only when the session holds exactly those bytes. The
// file is built under a temporary name beside `fileName` (hidden, ending in
// ".db"); `fill`, when given, writes the first rows into that file, and only
// then is it moved into place, so a process killed half-way leaves no table
// behind. Refuses an existing file (EDBEngineError TableExists), even one
// that appears meanwhile; on failure the temporary file is removed.
GATEHOLD_EXPORT void CreateTable(const std::string &fileName, const TTableDef &definition,
                                 const std::optional<std::string> &password,
                                 TKdfLimit kdf = TKdfLimit::Interactive,
                                 const std::function<void(const std::string &builtFile)> &fill = {});

// Reads a whole table file and lists what is wrong with it: not a table file,
// damage, a field or index of `needs` that it lacks, rows with an empty
// (NULL) value in a field of `needs` or an integer outside its Min to Max.
// Empty when it is sound. Needs no password and shows no text values.
// Waits for a writer that holds the file. A file left with an interrupted
// write is rolled back when it can be written, else that is the problem.
// Creates a table on a PostgreSQL server: `uri` is libpq's connection URI
// ("postgresql://..."), and the table gets `tableName` in the connection's
// current schema. Whole or not at all (one transaction); a password protects
// it as it does a table file. Refuses an existing table (EDBEngineError
// TableExists); a server that cannot be reached is an IOError.
GATEHOLD_EXPORT void CreateServerTable(const std::string &uri, const std::string &tableName,
                                       const TTableDef &definition,
                                       const std::optional<std::string> &password,
                                       TKdfLimit kdf = TKdfLimit::Interactive);

// CheckTable for a table on a PostgreSQL server.
GATEHOLD_EXPORT std::vector<std::string> CheckServerTable(const std::string &uri,
                                                          const std::string &tableName,
                                                          const TTableDef &needs);
GATEHOLD_EXPORT bool IsServerTableProtected(const std::string &uri, const std::string &tableName);

GATEHOLD_EXPORT std::vector<std::string> CheckTable(const std::string &fileName,
                                                    const TTableDef &needs);

GATEHOLD_EXPORT bool IsTableProtected(const std::string &fileName);

} // namespace gatehold
