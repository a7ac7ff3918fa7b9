// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// The audit trail of the changes made to users through a table's own writes.

#include "AuditTrail.h"
#include "gatehold_export.h"

namespace gatehold {

class TTable;

// Records, while it lives, every change that the table's own writes make
// to users (created, deleted, names, access level, password set), in the
// same transaction as the change. For the administration window and the
// tool, whose changes go through the table.
class GATEHOLD_EXPORT TUsersAudit {
public:
    // `passwordEvent` names a new password: set by someone else, or the
    // user's own change.
    explicit TUsersAudit(TTable &table, const char *passwordEvent = AuditEvent::PasswordSet);
    ~TUsersAudit();
    TUsersAudit(const TUsersAudit &) = delete;
    TUsersAudit &operator=(const TUsersAudit &) = delete;

private:
    TTable &table_;
};

} // namespace gatehold
