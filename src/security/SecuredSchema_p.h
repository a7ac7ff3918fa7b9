// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// What the users table asks of a server-secured table beyond its rows:
// a password travels as a request of its own, never in a row, and leaves
// this process only as the server's verifier.

#include "ServerSecured.h"

#include <string>

namespace gatehold {

class TTable;

namespace security {

// Adds `person` through the open server-secured `table`, in one call of
// the server, his password (if any) with him.
void AddSecuredPerson(TTable &table, const TServerPerson &person);

// Sets the password of the person `userName` of the open server-secured
// `table`, as a level-0 person of it.
void SetSecuredPassword(TTable &table, const std::string &userName, const std::string &newPassword);

} // namespace security

} // namespace gatehold
