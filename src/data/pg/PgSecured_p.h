// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// Server-secured tables (ServerSecured.h): how they are found when opened,
// and the table over one, which reads the view and writes through the
// server's functions.

#include "PgConnection_p.h"
#include "PgTable_p.h"

#include <memory>
#include <optional>
#include <string>

namespace gatehold::engine::pg {

struct ServerLayout;

// The role prefix that a view's comment marks it with; none for a view
// that is not a server-secured table.
std::optional<std::string> SecuredPrefixOf(const std::string &comment);

// The role prefix of the server-secured table `tableName` in the
// connection's current schema; none when there is no such table.
std::optional<std::string> SecuredRolePrefix(ServerConnection &c, const std::string &tableName);

// Opens the server-secured table whose layout ReadLayout read, as the
// connection's role, and records the login in the table's trail.
std::unique_ptr<Table> OpenSecuredTable(std::unique_ptr<ServerConnection> connection,
                                        const std::string &tableName, const ServerLayout &layout);

} // namespace gatehold::engine::pg
