// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

#include <PasswordCipher.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace gatehold::tool {

bool StdinIsTerminal();

// A password the command line did not give. On a terminal: prompts on stderr,
// reads without echo and, with `confirm`, asks again and refuses a mismatch.
// Otherwise: one line of standard input, without its newline, no prompt.
// Raises std::runtime_error when there is nothing to read, or when what was
// read is longer than kMaxPasswordBytes. With `emptyRefused`, an empty
// password raises it with that message, on a terminal before it is asked
// again.
std::string AskPassword(std::string_view prompt, bool confirm, std::string_view emptyRefused = {});

// The options that carry a secret in their value. Each has a twin NAME-file
// that reads it from a file instead, where other local users cannot see it.
inline constexpr std::string_view kSecretOptions[] = {"--password", "--table-password",
                                                      "--master-password", "--admin-password"};
inline constexpr std::string_view kFileSuffix = "-file";

// The first line of `file` ("-": of standard input), without its line end:
// the password that `option` gives. Raises std::runtime_error when the file
// cannot be read, or the line is longer than kMaxPasswordBytes.
std::string ReadPasswordFile(std::string_view option, std::string_view file);

// One line on stderr: a secret given as `option` on the command line shows
// in /proc/PID/cmdline to every local account while the tool runs. The
// environment variable GATEHOLD_NO_PASSWORD_WARNING, set, silences it for a
// script whose maker has weighed that.
void WarnSecretOnCommandLine(std::string_view option);

} // namespace gatehold::tool
