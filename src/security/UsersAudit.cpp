// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "UsersAudit.h"

#include "AuditDetails_p.h"
#include "Engine.h"
#include "FieldDefs_p.h"
#include "Lockout.h"
#include "ServerSecured.h"
#include "Table.h"
#include "UsersTable.h"

namespace gatehold {

namespace {

// What the trail says of one write of a users row. Passwords are compared,
// never written down.
void recordWrite(const TAuditTrail &trail, const std::vector<TFieldDef> &fields,
                 const TRowWrite &write, const char *passwordEvent)
{
    for (const char *needed : {UsersField::UserName, UsersField::RealName, UsersField::Password,
                               UsersField::Access})
        if (data::FindFieldDef(fields, needed) < 0)
            return; // not a users table
    const auto at = [&](const char *name) {
        return std::size_t(data::FindFieldDef(fields, name));
    };
    const std::size_t name = at(UsersField::UserName), real = at(UsersField::RealName),
                      password = at(UsersField::Password), access = at(UsersField::Access);
    if (!write.Before) {
        trail.Write(AuditEvent::UserCreated, (*write.After)[name],
                    security::FormatDetail(security::AuditDetail::UserCreated,
                                           {(*write.After)[access]}));
        return;
    }
    const std::vector<std::string> &before = *write.Before;
    if (!write.After) {
        trail.Write(AuditEvent::UserDeleted, before[name]);
        return;
    }
    const std::vector<std::string> &after = *write.After;
    if (before[name] != after[name])
        trail.Write(AuditEvent::NamesChanged, after[name],
                    security::FormatDetail(security::AuditDetail::UserRenamed, {before[name]}));
    if (before[real] != after[real])
        trail.Write(AuditEvent::NamesChanged, after[name], security::AuditDetail::RealNameChanged);
    if (before[access] != after[access])
        trail.Write(AuditEvent::AccessChanged, after[name],
                    security::FormatDetail(security::AuditDetail::AccessChanged,
                                           {before[access], after[access]}));
    if (before[password] != after[password])
        trail.Write(passwordEvent, after[name]);
}

// A password set by an administrator frees the name at every machine: he
// has just given the person a way in. The person's own change does not,
// or whoever guesses a password could change it and guess on.
void forgetFailures(TTable &table, const std::vector<TFieldDef> &fields,
                    const TRowWrite &write, const char *passwordEvent)
{
    if (std::string_view(passwordEvent) != AuditEvent::PasswordSet || !write.Before
        || !write.After || !table.HasFeature(TTableFeature::ClientLockoutAndTrail))
        return;
    const int name = data::FindFieldDef(fields, UsersField::UserName);
    const int password = data::FindFieldDef(fields, UsersField::Password);
    if (name < 0 || password < 0
        || (*write.Before)[std::size_t(password)] == (*write.After)[std::size_t(password)])
        return;
    TLockout(table).Forget((*write.After)[std::size_t(name)]);
}

} // namespace

TUsersAudit::TUsersAudit(TTable &table, const char *passwordEvent) : table_(table)
{
    table_.SetWriteObserver([&table, passwordEvent](const TRowWrite &write) {
        const std::vector<TFieldDef> &fields = data::EngineOf(table).Fields();
        forgetFailures(table, fields, write, passwordEvent);
        const TAuditTrail trail(table);
        if (trail.On())
            recordWrite(trail, fields, write, passwordEvent);
    });
}

TUsersAudit::~TUsersAudit()
{
    table_.SetWriteObserver({});
}

} // namespace gatehold
