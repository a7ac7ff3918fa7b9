// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

/// \file
/// How the trail and the lockout name a user name that matches no user.
/// People type passwords into the name box, so such a name is never kept in
/// clear: it is kept as a digest that is the same for the same name on one
/// table, so an administrator sees repeats, and that is as costly to test a
/// guess against as a user's password hash.

#include "gatehold_export.h"

#include <string>

namespace gatehold {

class TTable;

/// The table setting that holds the digests' salt: 16 random bytes in hex,
/// made at the first digest that is kept.
inline constexpr char kNameDigestSaltSetting[] = "name-digest-salt";

/// \brief The digest of a user name that matches no user.
///
/// A table that stores hashes computes it with Argon2id at the cost of its
/// users' hashes, so that an unknown name takes as long as a password's
/// check; a legacy-cipher table, whose passwords anyone who reads it has
/// anyway, with keyed BLAKE2b.
/// \param table The open users table.
/// \param userName The name as typed.
/// \param keep Whether the table's salt is made when it has none; without
///        it, a salt of zeros stands in, for an attempt that records nothing
///        but must take its time all the same.
/// \return "?" and 16 hex digits.
GATEHOLD_EXPORT std::string NameDigest(TTable &table, const std::string &userName,
                                       bool keep = true);

} // namespace gatehold
