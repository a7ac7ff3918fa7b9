// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

/// \file
/// Lockout: after so many failed logins for one user name at one machine
/// within a window, that name is refused at that machine for the rest of the
/// window. Counted by machine so that failures made elsewhere (a stranger
/// trying the administrator's name at his own keyboard) cannot lock a person
/// out of his own machine, while guessing stays limited at each. The counts
/// are kept with the table (in its file, or beside it on the server), so a
/// restart or another program on the same table sees them.

#include "AuditTrail.h"
#include "gatehold_export.h"

#include <cstdint>
#include <optional>
#include <string>

namespace gatehold {

class TTable;

/// The table setting that turns it on, "N/MINUTES"; without it, off.
inline constexpr char kLockoutSetting[] = "lockout";

/// How many failures lock a name out, and for how long.
struct GATEHOLD_EXPORT TLockoutPolicy {
    int Failures = 0; ///< refused once this many have failed
    int Minutes = 0;  ///< the window, counted from the first failure

    /// \return The policy of "N/MINUTES" as the setting and the tool write it:
    ///         N from 1 to 1000, MINUTES from 1 to 10080 (a week). None for
    ///         anything else.
    static std::optional<TLockoutPolicy> Parse(const std::string &text);
    /// \return "N/MINUTES", as Parse reads it.
    std::string Text() const;
};

/// \return Seconds since 1970, UTC.
GATEHOLD_EXPORT std::int64_t UtcNow();

/// What the lockout holds of a name at a machine.
struct TLockoutState {
    int MinutesLeft = 0;  ///< as TLockout::MinutesLeft
    bool Counted = false; ///< failures are counted there, in the window or not
};

/// \brief The lockout of one open users table.
///
/// Does nothing when the table has no lockout setting (or one that cannot be
/// read: a table written by a newer program is not locked by a rule this one
/// does not know).
///
/// `userName` is the name as the trail records it: for one that matches no
/// user, its digest (NameDigest.h). `host` is the machine the attempt is made
/// at, as AuditHost() names it. What the table raises reaches the caller.
class GATEHOLD_EXPORT TLockout {
public:
    /// \param table The open users table; it outlives the lockout.
    explicit TLockout(TTable &table) noexcept : table_(table) {}

    /// \return The table's policy; none when lockout is off.
    /// \throws EDatabaseError when the setting holds no rule Parse reads: a
    ///         value no program wrote is never taken as off.
    std::optional<TLockoutPolicy> Policy() const;
    /// Writes the table's setting; none turns lockout off. Turning it on
    /// makes the table of counts too, so that logins find it made rather
    /// than look for it until the first failure.
    void SetPolicy(const std::optional<TLockoutPolicy> &policy) const;

    /// \return The whole minutes, rounded up, for which `userName` is refused
    ///         at `host`; 0 when it is not.
    int MinutesLeft(const std::string &userName, std::int64_t now = UtcNow(),
                    const std::string &host = AuditHost()) const;
    /// \return The same as MinutesLeft, and whether a success there has a
    ///         count to clear.
    TLockoutState Look(const std::string &userName, std::int64_t now = UtcNow(),
                       const std::string &host = AuditHost()) const;
    /// A failed login at `host`: counted in the window that the first failure
    /// there opened, or opens a new one when that has passed.
    void Failed(const std::string &userName, std::int64_t now = UtcNow(),
                const std::string &host = AuditHost()) const;
    /// A successful login starts the count at `host` again; other machines'
    /// counts stay, or a person could free a name for whoever guesses elsewhere.
    void Succeeded(const std::string &userName, const std::string &host = AuditHost()) const;
    /// An administrator frees the name at every machine, and the trail
    /// records it (AuditEvent::Unlocked).
    void Unlock(const std::string &userName) const;
    /// The same as Unlock without an entry of its own: for a password set by
    /// an administrator, whose entry says so.
    void Forget(const std::string &userName) const;

private:
    TTable &table_;
};

} // namespace gatehold
