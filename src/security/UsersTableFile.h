// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

/// \file
/// A users table opened or made on its own, by programs that set tables up.

#include "TableFile.h"
#include "UsersTable.h"
#include "gatehold_export.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gatehold {

class TTable;

/// \brief A users table opened on its own, as the component opens it.
///
/// Through a database whose PATH is the table's directory or server, with the
/// enciphered table password in the session for as long as it is open. For
/// programs that set tables up.
class GATEHOLD_EXPORT TUsersTableFile {
public:
    /// Opens the table.
    /// \param table Where it lies.
    /// \param tablePassword The plain table password, or none for a table
    ///        without one.
    /// \throws EDatabaseError when it cannot be opened (EDBEngineError from
    ///         the engine).
    TUsersTableFile(const TTableLocation &table, const std::optional<std::string> &tablePassword);
    /// Opens the table file `fileName`, as the other constructor opens a table.
    TUsersTableFile(const std::string &fileName, const std::optional<std::string> &tablePassword);
    /// Closes the table and takes its password out of the session.
    ~TUsersTableFile();
    TUsersTableFile(const TUsersTableFile &) = delete;
    TUsersTableFile &operator=(const TUsersTableFile &) = delete;

    /// \return The open table.
    TTable &Table() const noexcept;
    /// \return The users-table operations on it.
    TUsersTable Users() const noexcept;

private:
    struct Private;
    std::unique_ptr<Private> const d;
};

/// \brief Creates a users table holding `users`, whole or not at all
/// (CreateTable), so a process killed half-way leaves no users table behind.
///
/// \param table Where it is made.
/// \param tablePassword The plain table password; none makes a table that
///        any program opens.
/// \param users Its first rows.
/// \param kdf How hard the table password's verifier is to compute.
/// \param storage How the table stores passwords, from its first rows on
///        (hashes, unless kLegacyCipher is asked for, for a table that older
///        programs share).
/// \param settings Written before the users, so an audit trail turned on
///        records them.
/// \param fileMode What a table file gets (its owner's alone unless asked
///        otherwise), as CreateTable gives it.
/// \throws EDBEngineError (TableExists) for an existing table.
GATEHOLD_EXPORT void CreateUsersTable(const TTableLocation &table,
                                      const std::optional<std::string> &tablePassword,
                                      const std::vector<TUserEntry> &users,
                                      TKdfLimit kdf = TKdfLimit::Interactive,
                                      const TPasswordStorage &storage = {},
                                      const std::map<std::string, std::string> &settings = {},
                                      unsigned fileMode = kTableFileMode);
/// Creates the table file `fileName`, as the other overload does; a name
/// without an extension gets ".db", as TUsersTableFile and the component
/// name table files.
GATEHOLD_EXPORT void CreateUsersTable(const std::string &fileName,
                                      const std::optional<std::string> &tablePassword,
                                      const std::vector<TUserEntry> &users,
                                      TKdfLimit kdf = TKdfLimit::Interactive,
                                      const TPasswordStorage &storage = {});

} // namespace gatehold
