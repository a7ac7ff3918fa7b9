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

/// \brief Login attempts against one users table, of whatever kind.
///
/// The table says which rules apply (TTable::HasFeature): where each person
/// logs in to the server as himself, the server checks the name and the
/// password and keeps the trail; everywhere else this client does.
class GATEHOLD_EXPORT TAuthenticator {
public:
    /// \param table The users table, bound to its location and name. It is
    ///        open already where its programs check passwords; where its
    ///        people log in as themselves it may be closed, and each attempt
    ///        opens it as the person. It outlives the authenticator.
    explicit TAuthenticator(TTable &table) noexcept : table_(table) {}

    /// \brief One login attempt.
    ///
    /// Where the client checks: finds the user, checks the lockout at this
    /// machine, verifies the password, counts a failure or clears the count,
    /// writes the audit trail, and after a login moves the stored password
    /// over to the table's form. A name that matches no user is counted and
    /// recorded as its NameDigest. On a table that stores hashes every
    /// outcome costs one Argon2id computation at the table's cost.
    ///
    /// Where the server checks: the table is opened again as the person,
    /// his name and password handed to the driver as typed; the server
    /// refuses a wrong name and a wrong password alike (InvalidPassword),
    /// and a login it lets in is one of the table's people only when the
    /// table lists him. After a refusal the table is left closed: no
    /// login stays behind.
    ///
    /// The user's row is current afterwards when he was found.
    /// \return How it ended, and the user's row after a login.
    /// \throws EDatabaseError what the table raises, a failure to count or
    ///         record included: lockout and the trail never turn off silently.
    TLoginAttempt Attempt(const std::string &userName, const std::string &password) const;

    /// \brief Signs the person on with his Kerberos ticket (KerberosTicket()),
    /// without a password: the table is opened again as the role his ticket
    /// names, and the server checks the ticket.
    ///
    /// Only where the server checks each person (ServerChecks()).
    /// \param why Set, when he is not signed on, to the reason: no ticket, an
    ///        expired one, a server that refused it or asked for a password
    ///        instead, a person the table does not list, a table its programs
    ///        check.
    /// \return How it ended: LoggedIn, or InvalidPassword with `why` set.
    /// \throws EDatabaseError what the table raises besides a refused login
    ///         (a server that cannot be reached, too many connections).
    TLoginAttempt SignOn(std::string *why = nullptr) const;

    /// \return Whether the attempts on `table` are checked by its server,
    ///         each person logging in as himself: the same question Attempt
    ///         asks, for a caller that must know before (to open the table
    ///         ahead only where the client checks).
    static bool ServerChecks(const TTable &table);

private:
    TTable &table_;
};

} // namespace gatehold
