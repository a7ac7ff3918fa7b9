// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "DefaultUsers.h"

#include <gatehold/UsersTable.h>
#include <gatehold/UsersTableFile.h>

#include <filesystem>
#include <vector>

using namespace gatehold;

namespace {

// Each password is the user's name.
const std::vector<TUserEntry> &DefaultUsers()
{
    static const std::vector<TUserEntry> users = {
        {"master", "Master", "master", kStrongestAccess},
        {"amy", "Amy Pond", "amy", 3},
        {"zed", "Zed Brown", "zed", kNoAccess},
    };
    return users;
}

// "master", "master or zed", "master, amy or zed".
std::string Either(const std::vector<std::string> &names)
{
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            text += i + 1 == names.size() ? " or " : ", ";
        text += names[i];
    }
    return text;
}

} // namespace

bool EnsureDefaultUsersTable(const std::string &fileName, const std::string &tablePassword)
{
    if (std::filesystem::exists(fileName))
        return false;
    std::filesystem::create_directories(std::filesystem::path(fileName).parent_path());
    // The table is there whole or not at all.
    CreateUsersTable(fileName, tablePassword, DefaultUsers());
    return true;
}

std::string LoginHint(const std::string &fileName, const std::string &tablePassword)
{
    std::vector<std::string> unchanged;
    try {
        const TUsersTableFile file(fileName, tablePassword);
        const TUsersTable users = file.Users();
        for (const TUserEntry &user : DefaultUsers())
            if (users.FindUser(user.UserName) && users.PasswordMatches(user.Password))
                unchanged.push_back(user.UserName);
    } catch (const std::exception &) {
        // The login that follows opens the table too, and says why it cannot.
    }
    if (unchanged.empty())
        return "Log in as a user of " + fileName
               + ". No built-in user has his user name as password any more; the users the "
                 "demo starts with are described in README.md (Quick start), and deleting "
                 "the file makes them again.";
    if (unchanged.size() == 1)
        return "Log in as " + unchanged.front() + "; the password is the user name.";
    return "Log in as " + Either(unchanged) + "; each password is the user name.";
}
