// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// What the commands on a users table share: the table and the passwords that
// the command line gives, the table opened as the component opens it, and
// the checks made before anybody types a password.

#include "Commands.h"
#include "TableFiles.h"

#include <AuditTrail.h>
#include <SecuredUsersTable.h>
#include <ServerSecured.h>
#include <UsersAudit.h>
#include <DBErrors.h>
#include <Table.h>
#include <TableFeatures.h>
#include <UsersTable.h>
#include <UsersTableFile.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace gatehold::tool {

inline constexpr std::string_view kTableOption = "--table";

// The table that the command's first operand names.
NamedTable TableOf(const CommandLine &line);

inline constexpr std::string_view kAllowEmpty = "--allow-empty-password";
// create's flag for a table on a server of the old kind.
inline constexpr std::string_view kSharedLogin = "--shared-login";
// copy's flag for a server-secured destination, and the prefix of its roles.
inline constexpr std::string_view kServerSecured = "--server-secured";
inline constexpr std::string_view kRolePrefix = "--role-prefix";
inline constexpr std::string_view kCarryLegacy = "--carry-legacy-passwords";

// A user's password given as `option`.
std::optional<std::string> UserPasswordOption(const CommandLine &line, std::string_view option);

// A user's password not given: asked on the terminal or read.
std::string AskUserPassword(const CommandLine &line, const std::string &prompt,
                            std::string_view what);

// Refuses `password` as the new password of `userName` (real name
// `realName`) when `policy` does, saying why. An empty one that
// --allow-empty-password lets through is not a password to check: the user
// has none.
void ExpectPasswordTaken(const CommandLine &line, const TPasswordPolicy &policy,
                         const std::string &password, const std::string &userName,
                         const std::string &realName);
// The --password-policy that the command line gives, read.
std::optional<TPasswordPolicy> PasswordPolicyOption(const CommandLine &line);

// The table password that the command line gives: the text of
// --table-password, or the value of the variable that --table-password-env
// names, so that a script need not put it where other users of the machine
// can read it. None when neither is there: the caller asks for it.
std::optional<std::string> GivenTablePassword(const CommandLine &line);

// The mode that --mode gives the new table file `table`; a table on a server
// has none, and the option is refused for one.
unsigned FileModeOption(const CommandLine &line, const NamedTable &table);

// Permissions are a file's; a server says itself what it allows.
const NamedTable &Permitted(const NamedTable &table, FileUse use);

// The login to a table on a server, found out by a first connection:
// libpq's own means (the URI, a password file, PGPASSWORD) come first. When
// the server wants a password that none of them gave, for a user that the
// URI names without one, it is asked for ("Server password for USER: ") as
// other passwords are, and the table's URI carries it from then on. A server
// that cannot be reached or refused the connection for another reason is an
// error at once, with the server's reason; what concerns the table itself is
// left to the command, which meets it again.
void SignIn(NamedTable &table);

// A table permitted for `use` and signed in to.
const NamedTable &Ready(NamedTable &table, FileUse use);
// Refuses a table that gatehold check calls damaged (a lost index, a field
// of another type), naming the first problem; damaged rows are left to the
// commands that show and mend them.
void ExpectSound(const NamedTable &table);

// A users table opened the way the component opens it, of either kind.
class UsersFile {
public:
    // The permissions are checked first (table_ comes before file_), so
    // that nobody types a password for a file that cannot be used.
    UsersFile(NamedTable &table, const CommandLine &line, FileUse use)
        : table_(Sound(Ready(table, use))), file_(table.location, TablePasswordFor(table, line))
    {
    }

    TTable &Table() const noexcept { return file_.Table(); }
    TUsersTable Users() const noexcept { return file_.Users(); }
    const std::string &Name() const noexcept { return table_.name; }
    // Whether its server keeps the people: each a role that logs in as
    // himself, every change made by the server's own functions.
    bool Secured() const { return file_.Table().HasFeature(TTableFeature::PersonalLogins); }

    // Makes the user's row current.
    void FindUser(std::string_view name) const
    {
        if (!Users().FindUser(std::string(name)))
            throw std::runtime_error("no user '" + std::string(name) + "' in '" + table_.name
                                     + "'");
    }

private:
    static const NamedTable &Sound(const NamedTable &table)
    {
        ExpectSound(table);
        return table;
    }

    const NamedTable &table_;
    TUsersTableFile file_;
    TUsersAudit audit_{file_.Table()}; // the changes made here go on the record
};

// Whether a table is there, found out before any password is asked, so that
// nobody types one for nothing: the creation still refuses a table that
// appears meanwhile. A file that is a directory is refused, since a table
// inside it was more likely meant than DIR.db beside it; on a server,
// something of that name that is not a users table counts as there.
void ExpectNewTable(const NamedTable &table, std::string_view given);

// The first steps of a copy, before a row is read: `from` permitted for
// reading and both tables signed in to; both looked at (whether `from` is
// protected, whether `to` is new) before a password is asked; then
// `beforeAsking`, a check of its own; then the table password of `from`
// asked for when it is protected and `given`, the command line's, is none.
// Returns the table password that opens `from`. `toGiven` is the words that
// named `to`.
std::optional<std::string> ReadyToCopy(NamedTable &from, NamedTable &to, std::string_view toGiven,
                                       std::optional<std::string> given,
                                       const std::function<void()> &beforeAsking = {});

// copy --server-secured: the users of `from` made the persons of a new
// server-secured table `to`.
int CopyToSecured(const CommandLine &line, NamedTable &from, NamedTable &to);

} // namespace gatehold::tool
