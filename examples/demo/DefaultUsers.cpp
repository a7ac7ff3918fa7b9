#include "DefaultUsers.h"

#include <Database.h>
#include <Gatehold.h>
#include <Session.h>
#include <Table.h>
#include <TableFile.h>
#include <FileNames.h>

#include <filesystem>

using namespace gatehold;

namespace {

struct DefaultUser {
    const char *name;
    const char *realName;
    int access;
};

constexpr DefaultUser kUsers[] = {
    {"master", "Master", 0},
    {"amy", "Amy Pond", 3},
    {"zed", "Zed Brown", 10},
};

void FillTable(const std::string &fileName, const std::string &key)
{
    Session->AddPassword(key);
    struct Forget {
        const std::string &key;
        ~Forget() { Session->RemovePassword(key); }
    } forget{key};
    TDatabase database;
    database.SetDatabaseName("dbDemoSetup");
    database.SetDriverName("STANDARD");
    database.Params().Add("PATH=" + ExtractFilePath(fileName));
    database.Open();
    TTable table;
    table.SetDatabaseName("dbDemoSetup");
    table.SetTableName(ExtractFileName(fileName));
    table.Open();
    for (const DefaultUser &user : kUsers) {
        table.Insert();
        table.FieldByName("User Name").SetAsString(user.name);
        table.FieldByName("Real Name").SetAsString(user.realName);
        table.FieldByName("Access").SetAsInteger(user.access);
        table.FieldByName("Password").SetAsString(EncryptPassword(user.name));
        table.Post();
    }
    table.Close();
    database.Close();
}

} // namespace

bool EnsureDefaultUsersTable(const std::string &fileName, const std::string &tablePassword)
{
    if (std::filesystem::exists(fileName))
        return false;
    std::filesystem::create_directories(std::filesystem::path(fileName).parent_path());
    const std::string key = EncryptPassword(tablePassword);
    CreateTable(fileName, UsersTableDef(), key);

    // A table left half-filled would never be made again: remove it instead.
    try {
        FillTable(fileName, key);
    } catch (...) {
        std::filesystem::remove(fileName);
        throw;
    }
    return true;
}
