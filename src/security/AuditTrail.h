// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

/// \file
/// The audit trail of a users table: who did what to which user, and when.
/// Kept with the table (in its file, or beside it on the server), written
/// only while the table's "audit" setting is "on". An entry names the user
/// concerned, never a password or any form of one.

#include "gatehold_export.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gatehold {

class TTable;

/// The table setting that turns the trail on: "on"; anything else, off.
inline constexpr char kAuditSetting[] = "audit";
/// The newest entries kept; older ones are dropped as new ones come.
inline constexpr std::int64_t kAuditKept = 10000;

/// The events, as the trail names them.
namespace AuditEvent {
inline constexpr char Login[] = "login";                             ///< a user logged in
inline constexpr char LoginFailed[] = "login-failed";                ///< a login was refused
inline constexpr char LockedOut[] = "locked-out";                    ///< refused by the lockout
inline constexpr char OwnPasswordChanged[] = "own-password-changed"; ///< by the user himself
inline constexpr char UserCreated[] = "user-created";                ///< a user was added
inline constexpr char UserDeleted[] = "user-deleted";                ///< a user was removed
inline constexpr char NamesChanged[] = "names-changed";              ///< user or real name
inline constexpr char AccessChanged[] = "access-changed";            ///< a user's level
inline constexpr char PasswordSet[] = "password-set";                ///< by someone else
inline constexpr char SettingsChanged[] = "settings-changed";        ///< the table's settings
/// An administrator freed a locked name at every machine.
inline constexpr char Unlocked[] = "unlocked";
/// A person's logins to the server were stopped (a server-secured table).
inline constexpr char LoginDisabled[] = "login-disabled";
/// A person's logins to the server were restored (a server-secured table).
inline constexpr char LoginEnabled[] = "login-enabled";
} // namespace AuditEvent

/// One entry of the trail.
struct TAuditRecord {
    std::int64_t Time = 0; ///< seconds since 1970, UTC
    /// Who, where, what, to whom, and what more: the operating-system user and
    /// host, the AuditEvent, the user name concerned, and a detail.
    ///@{
    std::string OsUser, Host, Event, UserName, Detail;
    ///@}
};

/// \return The operating-system user of this process, as entries name it.
GATEHOLD_EXPORT std::string AuditOsUser();
/// \return The host of this process, as entries name it.
GATEHOLD_EXPORT std::string AuditHost();

/// The audit trail of one open users table.
class GATEHOLD_EXPORT TAuditTrail {
public:
    /// \param table The open users table; it outlives the trail.
    /// \param kept How many of the newest entries stay as new ones come.
    explicit TAuditTrail(TTable &table, std::int64_t kept = kAuditKept) noexcept
        : table_(table), kept_(kept)
    {
    }

    /// \return Whether the table's setting turns the trail on.
    /// \throws EDatabaseError when the setting holds anything but "on": a
    ///         value no program wrote is never taken as off.
    bool On() const;
    /// Writes the table's setting. Turning it on makes the trail's table
    /// too, so that logins find it made.
    void SetOn(bool on) const;
    /// Appends one entry, now, by this process's user and host; nothing while
    /// the trail is off.
    /// \param event One of AuditEvent.
    /// \param userName The user concerned.
    /// \param detail What more there is to say; never a password.
    void Write(const std::string &event, const std::string &userName,
               const std::string &detail = {}) const;
    /// \return The entries from `since` (seconds since 1970, UTC) on, oldest
    ///         first, whether the trail is on or not.
    std::vector<TAuditRecord> Since(std::int64_t since) const;

private:
    TTable &table_;
    std::int64_t kept_;
};

} // namespace gatehold
