// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

#include "PgServer.h"

namespace gatehold::testing {

// The test program's one PostgreSQL server: started by the first test that
// asks for it, so that a program pays the start-up once and a program that
// never asks pays nothing, and stopped when the program's tests are over.
// Throws std::runtime_error, every time it is asked, when it could not start.
// Tests keep apart by making their own databases (CreateDatabase).
PgServer &SharedPgServer();

} // namespace gatehold::testing
