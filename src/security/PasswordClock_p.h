// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// The clock by which this process records when a password was set on a
// file or shared-login table, and checks its age at login. Tests move it
// to reach an expiry without waiting; nothing else does. A server-secured
// table's server keeps its own clock, which no client moves.

#include "gatehold_export.h"

#include <cstdint>

namespace gatehold::security {

// Now, in seconds since 1970 (UTC), plus whatever MovePasswordClock added.
GATEHOLD_AUTOTEST_EXPORT std::int64_t PasswordClockNow();
// Moves the clock `seconds` ahead of the system's (negative: behind; 0: back
// to the system's), for every later reading in this process.
GATEHOLD_AUTOTEST_EXPORT void MovePasswordClock(std::int64_t seconds);

} // namespace gatehold::security
