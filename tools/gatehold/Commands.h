#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace gatehold::tool {

using Args = std::span<const std::string_view>;

// Wrong words on the command line: exit 2 with the message.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Command {
    std::string_view name;
    std::string_view synopsis; // arguments after the name, for the usage text
    std::string_view summary;
    int (*run)(Args args);
};

const std::vector<Command> &Commands();

// Text helpers shared by the commands.
std::string ToHex(std::string_view bytes);
std::string FromHex(std::string_view hex); // raises UsageError when malformed
void WriteLine(std::string_view bytes);

} // namespace gatehold::tool
