// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "SideTables_p.h"

#include "Table.h"

namespace gatehold::security {

// The column names differ between a file and a server as they were first made.
const engine::SideTableDef &FailuresTable()
{
    // A function-local static is built once, on the first call, and returned by reference, so
    // every caller shares one definition; FailuresColumn indexes these columns in this order.
    static const engine::SideTableDef table{
        "gatehold_failures",
        {{"user_name", ftBlob}, {"count", ftInteger, "failures"}, {"since", ftInteger}},
        true};
    return table;
}

const engine::SideTableDef &LockoutTable()
{
    static const engine::SideTableDef table{"gatehold_lockout",
                                            {{"key", ftBlob},
                                             {"user_name", ftBlob},
                                             {"host", ftBlob},
                                             {"failures", ftInteger},
                                             {"since", ftInteger}},
                                            true};
    return table;
}

// The zero byte keeps pairs apart: host "ab" with name "c" gives "ab\0c", while host "a" with name
// "bc" gives "a\0bc"; with no zero byte in a host, the first one marks where the name starts.
std::string LockoutKey(const std::string &host, const std::string &userName)
{
    return host + '\0' + userName;
}

const engine::SideTableDef &AuditTable()
{
    // Column order must match AuditColumn, which indexes the values of rows read back from this
    // table.
    static const engine::SideTableDef table{"gatehold_audit",
                                            {{"time", ftInteger, "at"},
                                             {"os_user", ftString},
                                             {"host", ftString},
                                             {"event", ftString},
                                             {"user_name", ftBlob},
                                             {"detail", ftString}},
                                            false};
    return table;
}

engine::SideTable &SideOf(TTable &table, const engine::SideTableDef &definition)
{
    return data::EngineOf(table).Side(definition);
}

std::int64_t IntegerOf(const engine::Value &value)
{
    const auto *i = std::get_if<std::int64_t>(&value);
    // get_if gives null for any other alternative, so such a value reads as 0 instead of throwing
    // as std::get would.
    return i ? *i : 0;
}

std::string BytesOf(const engine::Value &value)
{
    const auto *bytes = std::get_if<std::string>(&value);
    return bytes ? *bytes : std::string();
}

} // namespace gatehold::security
