// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

/// \file
/// A users table kept as a server-secured table (ServerSecured.h): each person
/// a role of the server, who logs in to it as himself.

#include "ServerSecured.h"
#include "gatehold_export.h"

#include <string>
#include <vector>

namespace gatehold {

class TTable;

/// \return The view's columns named as the users table's fields.
GATEHOLD_EXPORT TSecuredColumns SecuredUsersColumns();

/// Makes a server-secured users table, with its people.
/// \param uri The server, as a role that may create roles and owns the database.
/// \param tableName The users table's name there.
/// \param rolePrefix The prefix of its roles; empty: DefaultRolePrefix(tableName).
/// \param persons The people to make.
/// \param login typed over the URI's and libpq's own means.
/// \throws EDBEngineError and EDatabaseError as CreateSecuredTable does.
GATEHOLD_EXPORT void CreateSecuredUsersTable(const std::string &uri, const std::string &tableName,
                                             const std::string &rolePrefix,
                                             const std::vector<TServerPerson> &persons,
                                             const TServerLogin &login = {});

} // namespace gatehold
