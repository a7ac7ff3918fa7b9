// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

/// \file
/// Table files: creating one, checking one, and the layout of the users table.
/// Applications never create tables; the gatehold tool does.

#include "FieldDefs.h"
#include "Session.h"
#include "gatehold_export.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gatehold {

class TTable;

/// \return The file of a table: `tableName` in `directory`, with the
///         driver's ".db" when the name has no extension.
GATEHOLD_EXPORT std::string TableFileName(const std::string &directory,
                                          const std::string &tableName);

/// How hard the password verifier of a protected table is to compute.
/// Min is for tests; Interactive (64 MiB) is the usual choice.
enum class TKdfLimit {
    Min,         ///< the least libsodium allows: for tests
    Interactive, ///< 64 MiB: the usual choice
    Moderate     ///< 256 MiB, and more passes than Interactive
};
/// \return "min", "interactive" or "moderate": how settings and the tool
///         name them.
GATEHOLD_EXPORT std::string_view KdfLimitName(TKdfLimit limit);

/// \brief The permissions of a new table file, and of the journal files that
/// SQLite makes beside it with the same mode.
///
/// Its owner's alone, since anyone who reads it can try passwords against its
/// verifiers at leisure, and anyone who writes it administers its users.
inline constexpr unsigned kTableFileMode = 0600;

/// \brief A person's login to a server, as he typed it.
///
/// It travels to the server's driver as it is, beside the location, never
/// written into a URI.
struct TServerLogin {
    std::string User;     ///< empty: the URI's own, or libpq's default
    std::string Password; ///< empty with an empty User: libpq's own means alone
};

/// \brief Where a table lies.
///
/// A directory and the table's file name there, or a PostgreSQL server's
/// connection URI ("postgresql://...", libpq's form) and the table's name in
/// the connection's current schema.
struct TTableLocation {
    std::string Location;  ///< a directory, or a server's URI
    std::string TableName; ///< the file's name there, or the table's on the server
    /// On a server, the login to use over the URI's and libpq's own means;
    /// a table file takes none.
    TServerLogin Login = {};
};

/// \return The location of a table file, split as given: "u.db" lies in "",
///         and "./u.db" in ".".
GATEHOLD_EXPORT TTableLocation TableFileLocation(const std::string &fileName);
/// \return Whether `location` names a server rather than a directory.
GATEHOLD_EXPORT bool IsServerLocation(const std::string &location);
/// \return How messages name a table: its file, or the server's URI (never
///         with a password) and the table.
GATEHOLD_EXPORT std::string TableDisplayName(const TTableLocation &table);
/// \return How messages name a location: the directory, or the server's URI
///         without its passwords.
GATEHOLD_EXPORT std::string LocationDisplayName(const std::string &location);

/// \brief Creates a table, whole or not at all.
///
/// With a password the table is protected: it opens only when the session
/// holds exactly that password. A process killed half-way leaves no table
/// behind: a file is built under a temporary name beside its place (hidden,
/// ending in ".db") and moved there when complete, a server table is made and
/// filled in one transaction.
/// \param table Where the table is made.
/// \param definition Its fields and indexes.
/// \param password The table password's enciphered form, or none.
/// \param kdf How hard the password's verifier is to compute.
/// \param fill When given, writes the first rows through the open table
///        before anyone else can see it.
/// \param fileMode The permissions a file gets exactly (the umask does not
///        narrow them); a server table ignores it.
/// \throws EDBEngineError (TableExists) for an existing table, even one that
///         appears meanwhile; (IOError) for a server that cannot be reached.
GATEHOLD_EXPORT void CreateTable(const TTableLocation &table, const TTableDef &definition,
                                 const std::optional<TEncipheredPassword> &password,
                                 TKdfLimit kdf = TKdfLimit::Interactive,
                                 const std::function<void(TTable &)> &fill = {},
                                 unsigned fileMode = kTableFileMode);
/// Creates the table file `fileName`, exactly that name, as the other
/// overload does.
GATEHOLD_EXPORT void CreateTable(const std::string &fileName, const TTableDef &definition,
                                 const std::optional<TEncipheredPassword> &password,
                                 TKdfLimit kdf = TKdfLimit::Interactive,
                                 unsigned fileMode = kTableFileMode);

/// \brief Reads a whole table and lists what is wrong with it.
///
/// Not a table, damage, a field or index of `needs` that it lacks, rows with
/// an empty (NULL) value in a field of `needs` or an integer outside its Min
/// to Max; on a server also text that does not order byte by byte. Needs no
/// password and shows no text values. Waits for a writer that holds the
/// table. A file left with an interrupted write is rolled back when it can be
/// written, else that is the problem.
/// \return The problems; empty when the table is sound.
GATEHOLD_EXPORT std::vector<std::string> CheckTable(const TTableLocation &table,
                                                    const TTableDef &needs);
/// Checks the table file `fileName`, as the other overload does.
GATEHOLD_EXPORT std::vector<std::string> CheckTable(const std::string &fileName,
                                                    const TTableDef &needs);

/// \return Whether the table has a table password.
GATEHOLD_EXPORT bool IsTableProtected(const TTableLocation &table);
/// \return Whether the table file `fileName` has a table password.
GATEHOLD_EXPORT bool IsTableProtected(const std::string &fileName);

/// \brief Copies the fields of `definition` of every row of `from` into a new
/// table `to`, made with that definition.
///
/// The same values, the same auto-increment ids (later rows are numbered
/// after them), the same settings, and the same table password, whose
/// verifier is copied as it is. `from` opens with the session's passwords.
/// Whole or not at all; a file `to` gets `fileMode` as CreateTable gives it.
/// \return The number of rows copied.
/// \throws EDBEngineError (TableExists) for an existing `to`, as CreateTable.
GATEHOLD_EXPORT long long CopyTable(const TTableLocation &from, const TTableLocation &to,
                                    const TTableDef &definition,
                                    unsigned fileMode = kTableFileMode);

} // namespace gatehold
