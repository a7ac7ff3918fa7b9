// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// Views written through functions (ServerSession_p.h): telling one when it
// is opened, and the table over one.

#include "PgConnection_p.h"
#include "ServerSession_p.h"

#include <memory>
#include <optional>
#include <string>

namespace gatehold::engine::pg {

struct ServerLayout;

// What the registered readers make of the view `view` of `schema`; none
// when none of them knows it.
std::optional<FunctionView> ReadFunctionView(const std::string &schema, const std::string &view,
                                             const std::string &comment);

// Opens the view whose layout ReadLayout read, and runs what it asks to be
// run when it is opened.
std::unique_ptr<Table> OpenFunctionView(std::unique_ptr<ServerConnection> connection,
                                        const std::string &tableName, const ServerLayout &layout);

// Opens the view `view` of a table opened before in this process without
// reading the catalog: its openedRowSql alone, which records the opening
// and returns the opener's row. Null, and `connection` left as it was,
// when the server answers otherwise than that view would (no such function,
// another schema, no row for the opener): the caller reads the layout then.
std::unique_ptr<Table> OpenKnownFunctionView(std::unique_ptr<ServerConnection> &connection,
                                             const std::string &tableName,
                                             const FunctionView &view);

} // namespace gatehold::engine::pg
