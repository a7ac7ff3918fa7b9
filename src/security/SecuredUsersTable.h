#pragma once

// A users table kept as a server-secured table (ServerSecured.h): each person
// a role of the server, who logs in to it as himself.

#include "ServerSecured.h"
#include "TableFile.h"
#include "UsersTable.h"
#include "gatehold_export.h"

#include <memory>
#include <optional>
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

// A users table of either kind opened on its own, for programs that set
// tables up and do not know beforehand which kind they meet: as
// TUsersTableFile opens a table file or a shared-login server table (held
// to UsersTableDef, with the enciphered table password in the session while
// it is open), or a server-secured table, whose "Password" is the view's
// text, always empty, since the server keeps the passwords as its logins'.
class GATEHOLD_EXPORT TAnyUsersTable {
public:
    // `tablePassword` is the plain table password, or none for a table
    // without one (a server-secured table never has one). Raises
    // EDatabaseError (EDBEngineError from the engine).
    TAnyUsersTable(const TTableLocation &table, const std::optional<std::string> &tablePassword);
    ~TAnyUsersTable();
    TAnyUsersTable(const TAnyUsersTable &) = delete;
    TAnyUsersTable &operator=(const TAnyUsersTable &) = delete;

    TTable &Table() const noexcept;
    TUsersTable Users() const noexcept;
    // Whether it is a server-secured table.
    bool Secured() const noexcept;

private:
    struct Private;
    std::unique_ptr<Private> const d;
};

} // namespace gatehold
