#include "DefaultUsers.h"

#include <Database.h>
#include <Gatehold.h>
#include <Session.h>
#include <Table.h>
#include <TableFile.h>
#include <FileNames.h>

#include <filesystem>
#include <iterator>

using namespace gatehold;

const DefaultUser *DefaultUsers(int *count)
{
    static const DefaultUser users[] = {
        {"master", "Master", 0},
        {"amy", "Amy Pond", 3},
        {"zed", "Zed Brown", 10},
    };
    *count = int(std::size(users));
    return users;
}

bool EnsureDefaultUsersTable(const std::string &fileName, const std::string &tablePassword)
{
    if (std::filesystem::exists(fileName))
        return false;
    std::filesystem::create_directories(std::filesystem::path(fileName).parent_path());
    const std::string key = EncryptPassword(tablePassword);
    CreateTable(fileName, UsersTableDef(), key);

    Session->AddPassword(key);
    TDatabase database;
    database.SetDatabaseName("dbDemoSetup");
    database.SetDriverName("STANDARD");
    database.Params().Add("PATH=" + ExtractFilePath(fileName));
    database.Open();
    TTable table;
    table.SetDatabaseName("dbDemoSetup");
    table.SetTableName(ExtractFileName(fileName));
    table.Open();
    int count = 0;
    const DefaultUser *users = DefaultUsers(&count);
    for (int i = 0; i < count; ++i) {
        table.Insert();
        table.FieldByName("User Name").SetAsString(users[i].name);
        table.FieldByName("Real Name").SetAsString(users[i].realName);
        table.FieldByName("Access").SetAsInteger(users[i].access);
        table.FieldByName("Password").SetAsString(EncryptPassword(users[i].name));
        table.Post();
    }
    table.Close();
    database.Close();
    Session->RemovePassword(key);
    return true;
}
