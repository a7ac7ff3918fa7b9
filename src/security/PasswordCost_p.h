// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// What each cost a table can choose means to libsodium's Argon2id, shared by
// the users' hashes and the digests of unknown user names.

#include "TableFile.h"

#include <cstddef>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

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

// Whether this process may take TKdfLimit::Min. A table cannot say it for
// itself: whoever can write its settings or rows (every seat of a
// shared-login table) would then have new passwords, and names typed as
// passwords, hashed cheaply.
inline bool WeakCostsAllowed()
{
    const char *allowed = std::getenv(kWeakCostsVariable);
    return allowed && std::string_view(allowed) == "1";
}

// The cost this library makes that the encoded Argon2id hash `stored` was
// made at; none for anything else (another cost, another form, Min where
// WeakCostsAllowed is false).
std::optional<TKdfLimit> CostOfHash(const std::string &stored);

} // namespace gatehold::security
