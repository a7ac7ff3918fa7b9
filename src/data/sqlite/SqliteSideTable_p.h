// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// Side tables in a table file: plain SQLite tables beside "data".

#include "Engine.h"
#include "sqlite/SqliteConnection_p.h"

#include <memory>

namespace gatehold::sqlite {

// The side table of that layout in the file of `owner`, whose transactions
// its writes join.
std::unique_ptr<engine::SideTable> MakeSideTable(Connection &connection, engine::Table &owner,
                                                 engine::SideTableDef definition);

} // namespace gatehold::sqlite
