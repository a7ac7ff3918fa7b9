#pragma once

#include <string>

// The demo's built-in users table: master (access 0), amy (3) and zed (10),
// each with his user name as password. Creates `fileName` holding them,
// protected by `tablePassword` (handed to the file enciphered, as the
// component hands it to the session). Does nothing when the file exists;
// true when it made it.
bool EnsureDefaultUsersTable(const std::string &fileName, const std::string &tablePassword);
