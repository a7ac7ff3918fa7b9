// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// The shape of a server table: reading it from the server's catalog, making
// a new table, and checking one against what its user needs.
//
// A server table is a table of its own name in the connection's current
// schema, with one identity column for the row id: the auto-increment field
// when the table has one, else a hidden "gatehold_rowid". The table
// "gatehold_meta" beside it holds our facts about each table as keys and
// values, as a table file's own gatehold_meta does: "format-version", and
// for a protected table "password-verifier" (the Argon2id verifier of its
// password); settings added later are more keys. The fields are read from
// the server's catalog. Text is `text COLLATE "C"`, so rows order byte
// by byte as in a table file; bytes are `bytea`, integers `bigint`. Values
// travel in binary form both ways, so that bytes arrive as they were sent.

#include "Engine.h"
#include "FieldDefs.h"
#include "PgConnection_p.h"
#include "ServerSession_p.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace gatehold::engine::pg {

// How messages name a server table: the server without its password, then
// "#" and the table's name.
std::string ServerTableName(const std::string &uri, const std::string &tableName);

struct ServerLayout {
    std::map<std::string, std::string> settings; // the other keys of gatehold_meta
    std::vector<TFieldDef> fields;
    std::vector<bool> unique; // one per field: a unique index on it alone
    std::vector<std::string> collations; // one per field, "" for no text
    std::string rowId;
    std::string verifier;
    bool markedProtected = false; // made protected: a missing verifier is damage
    std::set<std::string> sideTables; // the side tables made so far in its schema
    // Of a view written through functions, as its maker describes it. Its
    // fields then hold only the view's column names.
    std::optional<FunctionView> functionView;
};

// Raises TableNotFound, or NotATable naming what makes it none of ours.
ServerLayout ReadLayout(ServerConnection &c, const std::string &tableName);

// Driver::Create and Driver::Check for a server's table.
void CreateServerTable(const TableAddress &address, const TTableDef &definition,
                       const std::string &verifier, const std::function<void(Table &)> &fill);
std::vector<std::string> CheckServerTable(const TableAddress &address, const TTableDef &needs);

} // namespace gatehold::engine::pg
