// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "SecuredUsersTable.h"

#include "UsersTable.h"

namespace gatehold {

TSecuredColumns SecuredUsersColumns()
{
    // The five names fill TSecuredColumns by position, so this order is the view's column order:
    // name, real name, password, id, level.
    return {UsersField::UserName, UsersField::RealName, UsersField::Password, UsersField::UserId,
            UsersField::Access};
}

void CreateSecuredUsersTable(const std::string &uri, const std::string &tableName,
                             const std::string &rolePrefix,
                             const std::vector<TServerPerson> &persons,
                             const TServerLogin &login)
{
    // Fields follow TSecuredTableSetup's declared order; an empty rolePrefix is passed on
    // unchanged.
    CreateSecuredTable({uri, tableName, rolePrefix, SecuredUsersColumns(), login}, persons);
}

} // namespace gatehold
