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

} // namespace gatehold::engine::pg
