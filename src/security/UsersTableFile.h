// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// A users table opened or made on its own, by programs that set tables up.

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

// A users table opened on its own, as the component opens it: through a
// database whose PATH is the table's directory or server, with the
// enciphered table password in the session for as long as it is open. For
// programs that set tables up.
class GATEHOLD_EXPORT TUsersTableFile {
public:
    // `tablePassword` is the plain table password, or none for a table
    // without one. Raises EDatabaseError (EDBEngineError from the engine).
    TUsersTableFile(const TTableLocation &table, const std::optional<std::string> &tablePassword);
    TUsersTableFile(const std::string &fileName, const std::optional<std::string> &tablePassword);
    ~TUsersTableFile();
    TUsersTableFile(const TUsersTableFile &) = delete;
    TUsersTableFile &operator=(const TUsersTableFile &) = delete;

    TTable &Table() const noexcept;
    TUsersTable Users() const noexcept;

private:
    struct Private;
    std::unique_ptr<Private> const d;
};

// Creates a users table holding `users`, whole or not at all (CreateTable),
// so a process killed half-way leaves no users table behind. Refuses an
// existing table (EDBEngineError TableExists). The table password is the
// plain one; none makes a table that any program opens. `storage` says how
// the table stores passwords, from its first rows on (hashes, unless
// kLegacyCipher is asked for, for a table that older programs share).
// `settings` are written before the users, so an audit trail turned on
// records them. A table file gets `fileMode` (its owner's alone unless
// asked otherwise), as CreateTable gives it.
GATEHOLD_EXPORT void CreateUsersTable(const TTableLocation &table,
                                      const std::optional<std::string> &tablePassword,
                                      const std::vector<TUserEntry> &users,
                                      TKdfLimit kdf = TKdfLimit::Interactive,
                                      const TPasswordStorage &storage = {},
                                      const std::map<std::string, std::string> &settings = {},
                                      unsigned fileMode = kTableFileMode);
// The table file `fileName`; a name without an extension gets ".db", as
// TUsersTableFile and the component name table files.
GATEHOLD_EXPORT void CreateUsersTable(const std::string &fileName,
                                      const std::optional<std::string> &tablePassword,
                                      const std::vector<TUserEntry> &users,
                                      TKdfLimit kdf = TKdfLimit::Interactive,
                                      const TPasswordStorage &storage = {});

} // namespace gatehold
