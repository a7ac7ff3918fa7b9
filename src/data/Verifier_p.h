// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// The Argon2id verifier of a table's password, which both engines keep in
// the table's metadata.

#include "TableFile.h"
// Every engine that checks a password also checks definitions and setting
// keys; they come with the verifier so that one include serves both.
#include "TableRules_p.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gatehold::engine {

// The encoded verifier (algorithm, parameters, salt, hash) of `password`.
std::string MakeVerifier(const std::string &password, TKdfLimit kdf);
// Whether `password` is the one `verifier` was made from, byte for byte.
// Needs sodium_init.
bool Verifies(const std::string &verifier, const std::string &password);
// The parameters an encoded Argon2 hash names ($argon2id$v=19$m=...,t=...,p=...$),
// none when it names them in another form.
struct ArgonParameters {
    bool id = false; // Argon2id, not Argon2i
    unsigned long long version = 0, memKiB = 0, passes = 0, lanes = 0;
};
std::optional<ArgonParameters> ArgonParametersOf(std::string_view encoded);
// What is wrong with the Argon2 parameters an encoded hash or verifier asks
// for, empty when nothing is: libsodium runs whatever costs a hash names, so
// a stored one that names more time or memory than this library ever asks
// for (and a margin) would hold every program that checks it, for as long
// or as much memory as its writer chose. Only Argon2 version 1.3, one lane.
std::string ArgonParametersProblem(std::string_view encoded);
// Raises the engine error InvalidPassword, naming `tableName`, unless the
// table has no verifier or one of `passwords` verifies. A table `marked`
// protected whose verifier is gone is refused whatever the passwords.
void CheckTablePassword(const std::string &verifier, bool marked,
                        const std::vector<std::string> &passwords, const std::string &tableName);
// What CheckTable says of a table marked protected that has no verifier.
inline constexpr const char *kVerifierMissingProblem =
    "its password verifier is missing, though it was made protected: it opens for nobody"
    " (restore it from a backup)";

} // namespace gatehold::engine
