// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

#include <string>

// The demo's built-in users table: master (access 0), amy (3) and zed (10),
// each with his user name as password. Creates `fileName` holding them,
// protected by `tablePassword` (handed to the file enciphered, as the
// component hands it to the session). Does nothing when the file exists;
// true when it made it.
bool EnsureDefaultUsersTable(const std::string &fileName, const std::string &tablePassword);

// What to tell the person before the login: the built-in users whose
// password is still their user name, as the table says now. When none is (or
// the table cannot be read), where the built-in users are described instead.
std::string LoginHint(const std::string &fileName, const std::string &tablePassword);
