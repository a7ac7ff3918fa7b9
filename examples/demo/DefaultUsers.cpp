#include "DefaultUsers.h"

#include <UsersTable.h>

#include <filesystem>

using namespace gatehold;

bool EnsureDefaultUsersTable(const std::string &fileName, const std::string &tablePassword)
{
    if (std::filesystem::exists(fileName))
        return false;
    std::filesystem::create_directories(std::filesystem::path(fileName).parent_path());
    // Each password is the user's name; the table is there whole or not at all.
    CreateUsersTable(fileName, tablePassword,
                     {
                         {"master", "Master", "master", kStrongestAccess},
                         {"amy", "Amy Pond", "amy", 3},
                         {"zed", "Zed Brown", "zed", kNoAccess},
                     });
    return true;
}
