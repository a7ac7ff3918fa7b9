#pragma once

// The PostgreSQL engine: tables on a server, reached through libpq.

#include "Engine.h"

#include <memory>

namespace gatehold::engine {

// Serves locations that are libpq URIs ("postgresql://", "postgres://").
std::shared_ptr<Driver> MakeServerDriver();

} // namespace gatehold::engine
