#include "UsersAudit.h"

#include "Engine.h"
#include "FieldDefs_p.h"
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
                    "access " + (*write.After)[access]);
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
                    "user name, was '" + before[name] + "'");
    if (before[real] != after[real])
        trail.Write(AuditEvent::NamesChanged, after[name], "real name");
    if (before[access] != after[access])
        trail.Write(AuditEvent::AccessChanged, after[name],
                    "from " + before[access] + " to " + after[access]);
    if (before[password] != after[password])
        trail.Write(passwordEvent, after[name]);
}

} // namespace

TUsersAudit::TUsersAudit(TTable &table, const char *passwordEvent) : table_(table)
{
    table_.SetWriteObserver([&table, passwordEvent](const TRowWrite &write) {
        const TAuditTrail trail(table);
        if (trail.On())
            recordWrite(trail, data::EngineOf(table).Fields(), write, passwordEvent);
    });
}

TUsersAudit::~TUsersAudit()
{
    table_.SetWriteObserver({});
}

} // namespace gatehold
