#include "AuditTrail.h"

#include "FieldDefs_p.h"
#include "Lockout.h"
#include "SideTables_p.h"
#include "Table.h"
#include "UsersTable.h"

#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

namespace gatehold {

std::string AuditOsUser()
{
    // The account the process runs as, not what the environment claims.
    struct passwd entry;
    struct passwd *found = nullptr;
    char buffer[4096];
    if (getpwuid_r(geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found)
        return found->pw_name;
    return "uid " + std::to_string(geteuid());
}

std::string AuditHost()
{
    return QSysInfo::machineHostName().toStdString();
}

bool TAuditTrail::On() const
{
    return table_.Setting(kAuditSetting) == "on";
}

void TAuditTrail::Write(const std::string &event, const std::string &userName,
                        const std::string &detail) const
{
    if (!On())
        return;
    static const std::string osUser = AuditOsUser();
    static const std::string host = AuditHost();
    security::SideOf(table_, security::AuditTable())
        .Append({UtcNow(), osUser, host, event, userName, detail}, kept_);
}

std::vector<TAuditRecord> TAuditTrail::Since(std::int64_t since) const
{
    std::vector<TAuditRecord> records;
    using namespace security;
    for (const engine::Row &row :
         SideOf(table_, AuditTable()).From(AuditColumn::Time, since)) {
        const auto &v = row.values;
        records.push_back({IntegerOf(v[AuditColumn::Time]), BytesOf(v[AuditColumn::OsUser]),
                           BytesOf(v[AuditColumn::Host]), BytesOf(v[AuditColumn::Event]),
                           BytesOf(v[AuditColumn::UserName]), BytesOf(v[AuditColumn::Detail])});
    }
    return records;
}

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
