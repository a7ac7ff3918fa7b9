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

} // namespace gatehold::tool
