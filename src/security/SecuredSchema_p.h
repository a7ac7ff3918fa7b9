// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// What the users table asks of a server-secured table beyond its rows:
// a password travels as a request of its own, never in a row, and leaves
// this process only as the server's verifier.

#include "ServerSecured.h"

#include <cstdint>
#include <optional>
#include <string>

namespace gatehold {

class TTable;

namespace security {

// Adds `person` through the open server-secured `table`, in one call of
// the server, his password (if any) with him; one from the directory
// without any.
void AddSecuredPerson(TTable &table, const TServerPerson &person);

// Whether the password of the person `userName` of the open server-secured
// `table` is the office directory's; false on a table made before there
// were people from the directory.
bool SecuredPasswordIsDirectorys(TTable &table, const std::string &userName);

// Sets the password of the person `userName` of the open server-secured
// `table`, as a level-0 person of it.
void SetSecuredPassword(TTable &table, const std::string &userName, const std::string &newPassword);

// Sets the password of the person `userName` as a temporary one, as a
// level-0 person: until his own change he holds only the weakest level.
void SetSecuredTemporaryPassword(TTable &table, const std::string &userName,
                                 const std::string &newPassword);
// Whether the person `userName` has a temporary password; false on a table
// made before there were temporary passwords.
bool SecuredPasswordIsTemporary(TTable &table, const std::string &userName);

// The password policy that the server of the open server-secured `table`
// keeps; none when it keeps none (the default), or when the table was made
// before there were policies.
std::optional<std::string> SecuredPasswordPolicy(TTable &table);
// Writes it, as a level-0 person; none: the default. `expires`: the policy
// has a maximum age, which a table made before there were ages refuses.
void SetSecuredPasswordPolicy(TTable &table, const std::optional<std::string> &policy,
                              bool expires = false);
// The seconds left before the password of the person `userName` passes the
// table's maximum age, by the server's clock (0 or less: past it, and his
// level is withheld at the next login through the table); none when the
// table's passwords do not expire. Called outside any transaction.
std::optional<std::int64_t> SecuredPasswordSecondsLeft(TTable &table, const std::string &userName);

} // namespace security

} // namespace gatehold
