// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "TableRules_p.h"

#include "DBErrors.h"
#include "FieldDefs_p.h"
#include "Strings.h"

namespace gatehold::engine {

bool IsReservedName(std::string_view name)
{
    return SameText(name, "rowid") || SameText(name, "_rowid_") || SameText(name, "oid");
}

void CheckDefinition(const std::string &tableName, const TTableDef &def)
{
    // Each check throws through refuse, so only the first problem found is reported, always as
    // "Cannot create table 'name': " followed by the reason.
    const auto refuse = [&](const std::string &what) {
        throw EDatabaseError("Cannot create table '" + tableName + "': " + what);
    };
    if (def.Fields.empty())
        refuse("it has no fields");
    int autoIncs = 0;
    for (std::size_t i = 0; i < def.Fields.size(); ++i) {
        const std::string &name = def.Fields[i].Name;
        if (name.empty() || name.find(';') != std::string::npos
            || name.find('\0') != std::string::npos || IsReservedName(name))
            refuse("'" + name + "' cannot be a field name");
        // Each name is compared only with the fields before it, so for fields A, B, A the refusal
        // comes at the third field, naming the repeat.
        for (std::size_t j = 0; j < i; ++j)
            if (SameText(def.Fields[j].Name, name))
                refuse("field '" + name + "' appears twice");
        // The bool adds 1 for each auto-increment field; the count is judged only after the loop,
        // so a bad name later in the list is reported first.
        autoIncs += def.Fields[i].DataType == ftAutoInc;
    }
    if (autoIncs > 1)
        refuse("more than one auto-increment field");
    // Index fields are checked only once every field name has passed, and a negative FindFieldDef
    // result means the name is not among def.Fields.
    for (const TIndexDef &index : def.Indexes)
        for (const std::string &field : data::SplitFieldNames(index.Fields))
            if (data::FindFieldDef(def.Fields, field) < 0)
                refuse("index '" + index.Fields + "' names the unknown field '" + field + "'");
}

void CheckSettingKey(const std::string &tableName, const std::string &key)
{
    if (key.empty() || key == kPasswordVerifierKey || key == kFormatVersionKey
        || key == kProtectedMarkKey)
        throw EDatabaseError("Table '" + tableName + "': '" + key + "' cannot be a setting");
}

void RaiseRowNotWritten(const std::string &tableName, bool deleted)
{
    // With deleted false the row still exists, so the error is RecordChanged; either way the
    // function never returns.
    if (deleted)
        throw EDBEngineError(TDBErrorCode::RecordDeleted,
                             "Table '" + tableName + "': the row was deleted by someone else");
    throw EDBEngineError(TDBErrorCode::RecordChanged,
                         "Table '" + tableName
                             + "': the row was changed by another user since it was read");
}

} // namespace gatehold::engine
