// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// A users table kept as a server-secured table (ServerSecured.h): each person
// a role of the server, who logs in to it as himself.

#include "ServerSecured.h"
#include "gatehold_export.h"

#include <string>
#include <vector>

namespace gatehold {

class TTable;

// The view's columns named as the users table's fields.
GATEHOLD_EXPORT TSecuredColumns SecuredUsersColumns();

// Makes the server-secured users table `tableName` on the server of `uri`
// (as a role that may create roles and owns the database), with `persons`.
GATEHOLD_EXPORT void CreateSecuredUsersTable(const std::string &uri, const std::string &tableName,
                                             const std::string &rolePrefix,
                                             const std::vector<TServerPerson> &persons);

} // namespace gatehold
