// gatehold: sets up and inspects what the Gatehold component works on.
//
// Exit codes: 0 success, 1 the task failed, 2 bad usage.

#include "Commands.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

using namespace gatehold::tool;

namespace {

void printHelp()
{
    std::cout << "Usage: gatehold COMMAND [ARGUMENTS]\n\n"
                 "Commands:\n";
    for (const Command &c : Commands())
        std::cout << "  " << c.name << ' ' << c.synopsis << "\n      " << c.summary << '\n';
    std::cout << "\nOptions:\n  -h, --help  show this help\n\n"
                 "Exit status: 0 success, 1 the task failed, 2 bad usage.\n";
}

const Command *findCommand(std::string_view name)
{
    for (const Command &c : Commands())
        if (c.name == name)
            return &c;
    return nullptr;
}

int fail(int code, std::string_view what)
{
    std::cerr << "gatehold: " << what << '\n';
    return code;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string_view> args(argv + 1, argv + argc);
    // "--" ends the options, so that a text such as "-h" can be an argument.
    const auto operands = std::find(args.begin(), args.end(), "--");
    const bool help = std::any_of(args.begin(), operands,
                                  [](std::string_view a) { return a == "--help" || a == "-h"; });
    if (operands != args.end())
        args.erase(operands);
    if (args.empty())
        return fail(2, "missing command (see gatehold --help)");

    const Command *command = findCommand(args[0]);
    if (help) {
        if (command)
            std::cout << "Usage: gatehold " << command->name << ' ' << command->synopsis
                      << "\n\n" << command->summary << '\n';
        else
            printHelp();
        return 0;
    }
    if (!command)
        return fail(2, "unknown command '" + std::string(args[0]) + "' (see gatehold --help)");

    try {
        const int code = command->run(Args(args).subspan(1));
        // What was printed is the result: a full disk or a closed pipe is a failure.
        if (std::fflush(stdout) != 0 || std::ferror(stdout))
            return fail(1, "cannot write the output");
        return code;
    } catch (const UsageError &e) {
        return fail(2, std::string(e.what()) + " (see gatehold " + std::string(command->name)
                           + " --help)");
    } catch (const std::exception &e) {
        return fail(1, e.what());
    }
}
