// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "AuditTrail.h"

#include "DBErrors.h"
#include "Lockout.h"
#include "SideTables_p.h"
#include "Table.h"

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
    // Read once: the trail's entries and the lockout's counts name the host
    // alike for the life of the process, and a login asks for it each time.
    static const std::string host = QSysInfo::machineHostName().toStdString();
    return host;
}

bool TAuditTrail::On() const
{
    const auto setting = table_.Setting(kAuditSetting);
    if (!setting || *setting == "on")
        return setting.has_value();
    // Turning the trail off removes the setting: any other value was written
    // behind the system's back, and records nothing only if taken as off.
    throw EDatabaseError("Table '" + table_.FileName() + "': the setting '" + kAuditSetting
                         + "' holds '" + *setting
                         + "', where only 'on' is known (gatehold set --audit mends it)");
}

void TAuditTrail::SetOn(bool on) const
{
    data::EngineOf(table_).Transaction([&] {
        if (on)
            security::SideOf(table_, security::AuditTable()).Make();
        table_.SetSetting(kAuditSetting, on ? std::optional<std::string>("on") : std::nullopt);
    });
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

} // namespace gatehold
