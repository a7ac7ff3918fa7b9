// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

#include "Session.h"
#include "gatehold_export.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace gatehold {

/// \file
/// The password cipher: the one reversible byte cipher through which the
/// table password passes before it is handed to the database session, and
/// users' passwords before they are stored in a users table that keeps the
/// legacy form (a table of hashes stores none of its forms). It takes no key;
/// equal texts give equal stored forms, a stored form is as long as its text
/// and begins with the stored form of each of the text's prefixes. Any byte,
/// zero included, is accepted both ways.
///
/// Only the first (length modulo 256) bytes are processed, so a text of 256
/// bytes gives "": the position count is 8 bits wide. Stored users tables and
/// table passwords were made with exactly these forms, so the count must stay
/// as it is; whoever takes a password refuses one longer than
/// kMaxPasswordBytes, which would be stored as a different, shorter one.

/// \return The stored form of `plain`.
GATEHOLD_EXPORT std::string EncryptPassword(std::string_view plain);
/// \return The text whose stored form is `stored`.
GATEHOLD_EXPORT std::string DecryptPassword(std::string_view stored);

/// \return A table password in the form the session holds and tables are
///         opened with: EncryptPassword's, as a type of its own.
GATEHOLD_EXPORT TEncipheredPassword EncipherPassword(std::string_view plain);

/// The longest password, in bytes, that the cipher keeps whole.
inline constexpr std::size_t kMaxPasswordBytes = 255;

} // namespace gatehold
