// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// The tables that lockout and the audit trail keep beside a users table: their
// layouts, which the engines make and fill without knowing what they hold.

#include "Engine.h"

#include <cstdint>
#include <string>

namespace gatehold {

class TTable;

namespace security {

// Failed logins by user name (its bytes): how many, and since when (seconds
// since 1970, UTC, the first failure counted). No longer read or written: a
// name's count there locked it at every machine.
namespace FailuresColumn {
enum { UserName, Count, Since };
}
const engine::SideTableDef &FailuresTable();

// Failed logins by user name and machine: the key is LockoutKey(host,
// name); the name (or, for one that matches no user, its digest) and the
// host are kept apart too, so that every machine's count of a name goes at
// once. How many, and since when, as above.
namespace LockoutColumn {
enum { Key, UserName, Host, Count, Since };
}
const engine::SideTableDef &LockoutTable();
// A host name holds no zero byte, so the first one ends it.
std::string LockoutKey(const std::string &host, const std::string &userName);

// One entry of the trail a row: never a password, nor a form of one.
namespace AuditColumn {
enum { Time, OsUser, Host, Event, UserName, Detail };
}
const engine::SideTableDef &AuditTable();

// The side table of that layout beside `table`.
engine::SideTable &SideOf(TTable &table, const engine::SideTableDef &definition);

// The integer, or the bytes, of a value read back; 0 or "" for another kind.
std::int64_t IntegerOf(const engine::Value &value);
std::string BytesOf(const engine::Value &value);

} // namespace security
} // namespace gatehold
