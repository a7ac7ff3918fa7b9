// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// The change of a temporary or expired password that a login asks for
// before anything else, and the offer of a change when a password is about
// to expire.

#include <string>

namespace gatehold {

class TTable;
class TUser;

// After a login that `table` (open, on the person's row or able to find it)
// accepted for `user`: when his password is temporary (an administrator
// set it so, or it was carried from a legacy row to a server-secured
// table) or past the table's maximum age, tells him so and asks for a new
// one in the change-password dialog, under the table's policy, and writes
// it. Within the policy's warning period, tells him the days left and
// offers the change, which he may put off. His password and, on a
// server-secured table, his level (given back by the server) are updated
// in `user`. `location` and `tableName` are where a server-secured table
// is, for the change the server makes on a session of his own.
// \return False when he cancelled a change that was due, or the new
//         password could not be written: the login is refused.
bool ReplaceTemporaryPassword(TTable &table, const std::string &location,
                              const std::string &tableName, TUser &user);

} // namespace gatehold
