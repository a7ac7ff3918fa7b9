// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

/// \file
/// One login attempt against a users table, without any dialog: the rules that
/// the component's login dialog, the tool and the benchmarks share.

#include "UsersTable.h"
#include "gatehold_export.h"

#include <string>

namespace gatehold {

class TTable;

/// How a login attempt ended.
enum class TLoginOutcome {
    LoggedIn,        ///< the name and password fit
    LockedOut,       ///< refused at this machine, whatever the password
    InvalidUserName, ///< no such user
    InvalidPassword, ///< not the user's password
};

/// A login attempt's result.
struct TLoginAttempt {
    TLoginOutcome Outcome = TLoginOutcome::InvalidUserName; ///< how it ended
    int MinutesLeft = 0; ///< of a lockout
    TUserRow User;       ///< the row read, after a login
};

/// Login attempts against one open users table.
class GATEHOLD_EXPORT TAuthenticator {
public:
    /// \param table The open users table; it outlives the authenticator.
    explicit TAuthenticator(TTable &table) noexcept : table_(table) {}

    /// \brief One login attempt.
    ///
    /// Finds the user, checks the lockout at this machine, verifies the
    /// password, counts a failure or clears the count, writes the audit
    /// trail, and after a login moves the stored password over to the
    /// table's form. A name that matches no user is counted and recorded as
    /// its NameDigest. On a table that stores hashes every outcome costs one
    /// Argon2id computation at the table's cost. The user's row is current
    /// afterwards when he was found.
    /// \return How it ended, and the user's row after a login.
    /// \throws EDatabaseError what the table raises, a failure to count or
    ///         record included: lockout and the trail never turn off silently.
    TLoginAttempt Attempt(const std::string &userName, const std::string &password) const;

private:
    TTable &table_;
};

} // namespace gatehold
