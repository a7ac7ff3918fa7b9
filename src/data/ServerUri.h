// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

/// \file
/// PostgreSQL connection URIs read as libpq reads them, and the passwords and
/// other secrets they may hold: a server is named in messages, and a command
/// line echoed, without them.

#include "gatehold_export.h"

#include <string>
#include <string_view>
#include <vector>

namespace gatehold {

/// \return Whether `text` is a libpq connection URI: "postgresql://..." or
///         "postgres://...".
GATEHOLD_EXPORT bool IsServerUri(std::string_view text);

/// \return Whether libpq can read `uri`. Its complaint about one it cannot
///         read quotes the part it could not read, which may be the password,
///         so it is not passed on.
GATEHOLD_EXPORT bool IsServerUriReadable(std::string_view uri);

/// \return The passwords in `uri` as they are written in it, so that they
///         can be found in text that quotes it: after "user:" in the user
///         part, and the value of each parameter named "password" (its name
///         escaped or not), as libpq finds them whether or not it can read
///         the rest. None for anything but a URI.
GATEHOLD_EXPORT std::vector<std::string> ServerUriPasswords(std::string_view uri);

/// \return Every secret in `uri` as it is written in it: its passwords (see
///         ServerUriPasswords) and the value of every other parameter whose
///         name holds "password" in any case, such as "sslpassword", which
///         opens the client's key. None for anything but a URI.
GATEHOLD_EXPORT std::vector<std::string> ServerUriSecrets(std::string_view uri);

/// \return `uri` as messages show it: without its secrets (see
///         ServerUriSecrets), nor parameters whose names libpq cannot read.
///         Should libpq still find a secret in what is left, or not read it
///         at all, only the scheme is shown.
GATEHOLD_EXPORT std::string ServerUriWithoutPassword(std::string_view uri);

/// \return The user that `uri` names, empty when it names none (libpq would
///         then take the operating system's user).
GATEHOLD_EXPORT std::string ServerUriUser(std::string_view uri);

/// \return `uri` with `user` and `password` as its login, given as
///         parameters, which take the place of any the URI holds.
GATEHOLD_EXPORT std::string ServerUriWithLogin(std::string_view uri, std::string_view user,
                                               std::string_view password);

} // namespace gatehold
