// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// What each cost a table can choose means to libsodium's Argon2id, shared by
// the users' hashes and the digests of unknown user names.

#include "TableFile.h"

#include <cstddef>

namespace gatehold::security {

struct CostLimits {
    unsigned long long ops;
    std::size_t mem;
};

// The same scale as the table password's verifier.
CostLimits LimitsOf(TKdfLimit cost);

// The environment variable ("1") by which a test suite or a benchmark lets
// its tables' hashes cost TKdfLimit::Min; anywhere else a table that names
// that cost is refused.
inline constexpr char kWeakCostsVariable[] = "GATEHOLD_TEST_ONLY_WEAK_KDF";

} // namespace gatehold::security
