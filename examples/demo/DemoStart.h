// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

#include <QString>

#include <exception>
#include <string>

// The demo from start to end, for the program in `folder` (with a trailing
// separator): makes the built-in users table in demo-data/ when it is
// missing, tells who may log in, loads the stored component (security.xml),
// which logs the person in, then shows the window until it closes.
// The table password is GATEHOLD_DEMO_TABLE_PASSWORD, "demo" when unset.
// Returns the program's exit status: 0 after a session; 1 when no one logged
// in, or when the table could not be made or opened (said in an error box).
int RunDemo(const std::string &folder);

// An error's text and, one line each below it, the errors nested in it.
QString ErrorWithCauses(const std::exception &e);
