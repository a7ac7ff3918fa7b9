#pragma once

#include <string>

// The demo's built-in users table: made once, when the file is missing.
struct DefaultUser {
    const char *name;
    const char *realName;
    int access;
};

// master (0), amy (3) and zed (10); each one's password is his user name.
const DefaultUser *DefaultUsers(int *count);

// Creates `fileName` holding the default users, protected by `tablePassword`
// (as the component gives it: enciphered). Does nothing when the file exists;
// true when it made it.
bool EnsureDefaultUsersTable(const std::string &fileName, const std::string &tablePassword);
