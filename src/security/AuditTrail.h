// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// The audit trail of a users table: who did what to which user, and when.
// Kept with the table (in its file, or beside it on the server), written
// only while the table's "audit" setting is "on". An entry names the user
// concerned, never a password or any form of one.

#include "gatehold_export.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gatehold {

class TTable;

inline constexpr char kAuditSetting[] = "audit";
// The newest entries kept; older ones are dropped as new ones come.
inline constexpr std::int64_t kAuditKept = 10000;

// The events, as the trail names them.
namespace AuditEvent {
inline constexpr char Login[] = "login";
inline constexpr char LoginFailed[] = "login-failed";
inline constexpr char LockedOut[] = "locked-out";
inline constexpr char OwnPasswordChanged[] = "own-password-changed";
inline constexpr char UserCreated[] = "user-created";
inline constexpr char UserDeleted[] = "user-deleted";
inline constexpr char NamesChanged[] = "names-changed";
inline constexpr char AccessChanged[] = "access-changed";
inline constexpr char PasswordSet[] = "password-set";
inline constexpr char SettingsChanged[] = "settings-changed";
// An administrator freed a locked name at every machine.
inline constexpr char Unlocked[] = "unlocked";
} // namespace AuditEvent

struct TAuditRecord {
    std::int64_t Time = 0; // seconds since 1970, UTC
    std::string OsUser, Host, Event, UserName, Detail;
};

// The operating-system user and host of this process, as entries name them.
GATEHOLD_EXPORT std::string AuditOsUser();
GATEHOLD_EXPORT std::string AuditHost();

class GATEHOLD_EXPORT TAuditTrail {
public:
    // `kept`: how many of the newest entries stay as new ones come.
    explicit TAuditTrail(TTable &table, std::int64_t kept = kAuditKept) noexcept
        : table_(table), kept_(kept)
    {
    }

    bool On() const;
    // Writes the table's setting. Turning it on makes the trail's table
    // too, so that logins find it made.
    void SetOn(bool on) const;
    // Appends one entry, now, by this process's user and host; nothing while
    // the trail is off.
    void Write(const std::string &event, const std::string &userName,
               const std::string &detail = {}) const;
    // The entries from `since` on, oldest first, whether the trail is on or not.
    std::vector<TAuditRecord> Since(std::int64_t since) const;

private:
    TTable &table_;
    std::int64_t kept_;
};

} // namespace gatehold
