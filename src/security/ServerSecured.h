// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

/// \file
/// Server-secured tables: a table of people on a PostgreSQL server where each
/// person is a role of his own and logs in to the server as himself, his level
/// is his membership of one of the table's level roles, and every change to
/// people is made by the server, in functions that check that the caller is
/// at level 0 and record the change in a trail that only the server writes.
///
/// On the server, for a table T with the role prefix P:
/// - the role P"owner", which owns everything below and logs in for nobody;
/// - the level roles P"level_0" to P"level_10", each a member of the next
///   weaker one, so that a right granted to level 3 reaches levels 0 to 3;
/// - the role P"directory", which grants nothing: its members' passwords are
///   the office directory's (the server's pg_hba.conf sends them to Kerberos
///   or LDAP), none is set through the table, and they are added by
///   T$add_directory (level 0 only);
/// - the view T, which every person reads: one row per person (name, real
///   name, an always-empty password, id, level), the level read from the roles;
/// - the tables T$people, T$levels and T$settings, which nobody but the
///   owner reads, and the trail T$audit, which level 0 reads and only the
///   owner writes;
/// - the functions T$add, T$change, T$remove, T$set_login, T$set_password,
///   T$end_sessions, T$configure (level 0 only), T$own_password and
///   T$record_login (each person, for himself).
///
/// Passwords are the server's own SCRAM-SHA-256 verifiers, computed here and
/// sent as verifiers, never in clear and never in a row. The trail's events
/// are AuditEvent's, its details those of the client's trail.

#include "TableFile.h"
#include "gatehold_export.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gatehold {

class TTable;

/// The view's columns, in order; the table's user names them.
struct TSecuredColumns {
    /// The names of the columns.
    ///@{
    std::string UserName, RealName, Password, UserId, Access;
    ///@}
};

/// A person to be made.
struct TServerPerson {
    std::string UserName;    ///< his login to the server
    std::string RealName;    ///< as the view shows it
    std::string Password;    ///< plain; empty: no usable password until one is set
    std::int64_t UserId = 0; ///< 0: the next number
    int Access = 10;         ///< his level, 0 strongest to 10 weakest
    /// \brief Whether his password may be known to others (carried over from
    /// a legacy cipher form).
    ///
    /// He is then made at level 10, and gets Access only once he has set his
    /// own password (ChangeOwnServerPassword); only that, or a level-0 person
    /// setting his level, clears the mark.
    bool MustChangePassword = false;
    /// \brief Whether his password is the office directory's (LDAP, Kerberos):
    /// he is made without one of ours (Password must be empty), as a member
    /// of the table's directory role, which the server's pg_hba.conf names
    /// for the directory's method, and no function of the table sets one.
    bool FromDirectory = false;
};

/// The days a server-secured table's trail keeps an entry unless told otherwise.
inline constexpr int kSecuredTrailKeepDays = 365;
/// The sessions that each person of a server-secured table may hold at once
/// unless told otherwise: well below a server's usual max_connections (100).
inline constexpr int kSecuredConnectionLimit = 5;

/// The settings of a server-secured table.
struct TSecuredSettings {
    /// Days the trail keeps an entry: older ones are removed at the next
    /// change made by a level-0 person. 0 in a change: unchanged.
    int TrailKeepDays = 0;
    /// Sessions that each person may hold at once (his role's CONNECTION
    /// LIMIT). 0 in a change: unchanged.
    int ConnectionLimit = 0;
};

/// What CreateSecuredTable makes, and where.
struct TSecuredTableSetup {
    std::string Uri;         ///< as a role that may create roles and owns the database
    std::string TableName;   ///< the view's name
    std::string RolePrefix;  ///< empty: DefaultRolePrefix(TableName)
    TSecuredColumns Columns; ///< the view's column names
    TServerLogin Login = {}; ///< typed over the URI's and libpq's own means
};

/// \return The role prefix of a table made without one: its name and "_".
GATEHOLD_EXPORT std::string DefaultRolePrefix(const std::string &tableName);

/// Makes the roles, the view, the tables and the functions, and the persons,
/// in one transaction.
/// \throws EDBEngineError (TableExists) when the table or any of its roles is
///         there already.
/// \throws EDatabaseError for a table name or prefix that is not letters,
///         digits and "_".
GATEHOLD_EXPORT void CreateSecuredTable(const TSecuredTableSetup &setup,
                                        const std::vector<TServerPerson> &persons);

/// \return The role whose members' passwords are the office directory's, on
///         the table whose roles have `rolePrefix`: the name that the server's
///         pg_hba.conf gives, after a "+", for the directory's method.
GATEHOLD_EXPORT std::string DirectoryRoleName(const std::string &rolePrefix);

/// Removes everything CreateSecuredTable made, the persons' roles included,
/// and the rights granted to the level roles.
/// \param uri the server, as a role that may drop roles and owns the database
/// \param tableName the table's name there
/// \param login typed over the URI's and libpq's own means
/// \return The persons' names.
GATEHOLD_EXPORT std::vector<std::string> DropSecuredTable(const std::string &uri,
                                                          const std::string &tableName,
                                                          const TServerLogin &login = {});

/// \return Whether the open `table` is a server-secured one.
GATEHOLD_EXPORT bool IsSecuredTable(TTable &table);

/// Stops or restores a person's logins, as a level-0 person on `table` (a
/// server-secured table, open).
GATEHOLD_EXPORT void SetPersonLogin(TTable &table, const std::string &userName, bool enabled);

/// \brief Changes the settings of a server-secured table, as a level-0 person
/// of it (the person `uri` or `login` logs in as).
/// \param uri the server
/// \param tableName the table's name there
/// \param changes the settings to change; those at 0 stay as they are
/// \param login typed over the URI's and libpq's own means
/// \return The settings in force afterwards.
/// \throws EDBEngineError (AccessDenied) for a person not at level 0.
GATEHOLD_EXPORT TSecuredSettings ChangeSecuredSettings(const std::string &uri,
                                                       const std::string &tableName,
                                                       const TSecuredSettings &changes,
                                                       const TServerLogin &login = {});

/// Ends every session of the person `userName` (but the caller's own), as a
/// level-0 person on `table` (a server-secured table, open). Disabling and
/// deleting a person end his sessions themselves.
/// \return How many sessions ended.
GATEHOLD_EXPORT int EndPersonSessions(TTable &table, const std::string &userName);

/// \brief Changes the password of the person that `uri` logs in as, once the
/// server has taken `oldPassword` for him.
///
/// A connection of its own. The new password leaves this process only as a
/// SCRAM-SHA-256 verifier.
/// \throws EDBEngineError (LoginRefused) for a wrong old password.
GATEHOLD_EXPORT void ChangeOwnServerPassword(const std::string &uri, const std::string &tableName,
                                             const std::string &userName,
                                             const std::string &oldPassword,
                                             const std::string &newPassword);

} // namespace gatehold
