// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// The PostgreSQL engine: tables on a server, reached through libpq. The
// rest of the layer sees only its driver; the engine's parts are in pg/.

#include "Engine.h"

#include <memory>

namespace gatehold::engine {

// Serves locations that are libpq URIs ("postgresql://", "postgres://").
std::shared_ptr<Driver> MakeServerDriver();

} // namespace gatehold::engine
