// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

/// \file
/// The audit trail of the changes made to users through a table's own writes.

#include "AuditTrail.h"
#include "gatehold_export.h"

namespace gatehold {

class TTable;

/// \brief Records, while it lives, every change that the table's own writes
/// make to users (created, deleted, names, access level, password set), in
/// the same transaction as the change.
///
/// For the administration window and the tool, whose changes go through the
/// table.
class GATEHOLD_EXPORT TUsersAudit {
public:
    /// \param table The open users table; it outlives the object.
    /// \param passwordEvent What a new password is named: set by someone
    ///        else (AuditEvent::PasswordSet), or the user's own change
    ///        (AuditEvent::OwnPasswordChanged).
    explicit TUsersAudit(TTable &table, const char *passwordEvent = AuditEvent::PasswordSet);
    /// Stops recording.
    ~TUsersAudit();
    TUsersAudit(const TUsersAudit &) = delete;
    TUsersAudit &operator=(const TUsersAudit &) = delete;

private:
    TTable &table_;
};

} // namespace gatehold
