#include "SecuredUsersTable.h"

#include "DBErrors.h"
#include "Database.h"
#include "Engine.h"
#include "FieldDefs_p.h"
#include "PasswordCipher.h"
#include "SessionPassword.h"
#include "Table.h"
#include "UsersTable.h"

#include <algorithm>

namespace gatehold {

TSecuredColumns SecuredUsersColumns()
{
    return {UsersField::UserName, UsersField::RealName, UsersField::Password, UsersField::UserId,
            UsersField::Access};
}

void CreateSecuredUsersTable(const std::string &uri, const std::string &tableName,
                             const std::string &rolePrefix,
                             const std::vector<TServerPerson> &persons)
{
    CreateSecuredTable({uri, tableName, rolePrefix, SecuredUsersColumns()}, persons);
}

struct TAnyUsersTable::Private {
    // In this order, so that the table closes first and the password goes last.
    TSessionPassword password;
    TDatabase database;
    TTable table;
    bool secured = false;
};

namespace {

// Each table opened on its own gets a connection of its own.
std::string privateDatabaseName()
{
    static int count = 0;
    return "gatehold-any-users-table-" + std::to_string(++count);
}

} // namespace

TAnyUsersTable::TAnyUsersTable(const TTableLocation &table,
                               const std::optional<std::string> &tablePassword)
    : d(std::make_unique<Private>())
{
    if (tablePassword)
        d->password.Set(EncipherPassword(*tablePassword));
    const std::string databaseName = privateDatabaseName();
    d->database.SetDatabaseName(databaseName);
    d->database.SetDriverName("STANDARD");
    d->database.Params().Add("PATH=" + (table.Location.empty() ? "." : table.Location));
    d->database.Open();
    d->table.SetDatabaseName(databaseName);
    d->table.SetTableType(ttParadox);
    d->table.SetTableName(table.TableName);
    d->table.SetIndexFieldNames(UsersIndex::ByUserName);
    // Every field but the password is held to its type as it opens; the
    // password's type tells the kinds apart, so it is looked at after.
    std::vector<TFieldDef> fields = UsersTableDef().Fields;
    const auto password = std::find_if(fields.begin(), fields.end(), [](const TFieldDef &f) {
        return f.Name == UsersField::Password;
    });
    const TFieldDef passwordDef = *password;
    fields.erase(password);
    d->table.SetFieldDefs(fields);
    d->table.Open();
    d->secured = IsSecuredTable(d->table);
    if (d->secured)
        return;
    const engine::Table &opened = data::EngineOf(d->table);
    if (const std::string problem = data::FieldProblem(opened.Fields(), passwordDef);
        !problem.empty()) {
        const std::string message = "Table '" + opened.FileName() + "': " + problem;
        d->table.Close();
        throw EDBEngineError(TDBErrorCode::MissingField, message);
    }
}

TAnyUsersTable::~TAnyUsersTable() = default;

TTable &TAnyUsersTable::Table() const noexcept { return d->table; }

TUsersTable TAnyUsersTable::Users() const noexcept { return TUsersTable(d->table); }

bool TAnyUsersTable::Secured() const noexcept { return d->secured; }

} // namespace gatehold
