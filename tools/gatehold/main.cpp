// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// gatehold: sets up and inspects what the Gatehold component works on.
//
// Exit codes: 0 success, 1 the task failed, 2 bad usage.

#include "Commands.h"
#include "ServerUris.h"

#include <gatehold/Version.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

using namespace gatehold::tool;

namespace {

bool isHelp(std::string_view word)
{
    return word == "--help" || word == "-h";
}

void printHelp()
{
    std::cout << "Usage: gatehold COMMAND [ARGUMENTS]\n\n"
                 "Commands:\n";
    for (const Command &c : Commands()) {
        if (c.commands) {
            for (const Command &sub : *c.commands)
                std::cout << "  " << c.name << ' ' << sub.name << ' ' << sub.synopsis
                          << "\n      " << sub.summary << '\n';
            continue;
        }
        std::cout << "  " << c.name << ' ' << c.synopsis << "\n      " << c.summary << '\n';
    }
    std::cout << "\nOptions:\n  -h, --help  show this help (after a command: its help)\n"
                 "  --version   show the version of Gatehold and exit\n\n"
                 "Exit status: 0 success, 1 the task failed, 2 bad usage.\n";
}

void printCommandHelp(std::string_view path, const Command &c)
{
    std::cout << "Usage: gatehold " << path << ' ' << c.synopsis << "\n\n" << c.summary << '\n';
    if (c.commands) {
        std::cout << "\nCommands:\n";
        for (const Command &sub : *c.commands)
            std::cout << "  " << sub.name << ' ' << sub.synopsis << "\n      " << sub.summary
                      << '\n';
        std::cout << "\nSee \"gatehold " << path << " COMMAND --help\" for the options of one.\n";
    }
    if (!c.details.empty())
        std::cout << '\n' << c.details << '\n';
}

const Command *findCommand(const std::vector<Command> &commands, std::string_view name)
{
    for (const Command &c : commands)
        if (c.name == name)
            return &c;
    return nullptr;
}

// The help that the words (options left out) ask for: the command's, or a
// group command's, or else the whole list.
int help(const std::vector<std::string_view> &words)
{
    const Command *command = words.empty() ? nullptr : findCommand(Commands(), words[0]);
    if (!command) {
        printHelp();
        return 0;
    }
    if (command->commands && words.size() > 1)
        if (const Command *sub = findCommand(*command->commands, words[1])) {
            printCommandHelp(std::string(command->name) + ' ' + std::string(sub->name), *sub);
            return 0;
        }
    printCommandHelp(command->name, *command);
    return 0;
}

// A message is one line, for scripts that read the last line of stderr:
// lines that the server or libpq add ("\n\tIs the server running ...?")
// become sentences of it.
std::string oneLine(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n') {
            line += text[i];
            continue;
        }
        while (i + 1 < text.size() && std::isspace(static_cast<unsigned char>(text[i + 1])))
            ++i;
        if (!line.empty() && std::string_view(".?!:;").find(line.back()) == std::string_view::npos)
            line += '.';
        line += ' ';
    }
    return line;
}

// Whatever the message quotes (libpq quotes a part of a URI that it cannot
// read), it shows no password of a URI on the command line.
int fail(int code, std::string_view what)
{
    std::cerr << "gatehold: " << HidePasswords(oneLine(what)) << '\n';
    return code;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string_view> args(argv + 1, argv + argc);
    NotePasswordsIn(args);
    // No option stands before the command, so a "--" there ends nothing.
    if (!args.empty() && args.front() == "--")
        args.erase(args.begin());
    // "--" ends the options, so that a text such as "-h" can be an argument;
    // the commands see it too, to tell their options from their operands.
    const auto operands = std::find(args.begin(), args.end(), "--");
    if (std::any_of(args.begin(), operands, isHelp)) {
        std::vector<std::string_view> words;
        std::remove_copy_if(args.begin(), operands, std::back_inserter(words), isHelp);
        return help(words);
    }
    if (args.empty())
        return fail(2, "missing command (see gatehold --help)");
    // The library's version, which is the tool's: they are built and shipped together.
    if (args.front() == "--version") {
        if (args.size() > 1)
            return fail(2, "unexpected argument '" + std::string(args[1]) +
                               "' (see gatehold --help)");
        std::cout << "gatehold " << gatehold::VersionString() << '\n';
        if (std::fflush(stdout) != 0 || std::ferror(stdout))
            return fail(1, "cannot write the output");
        return 0;
    }

    const Command *command = findCommand(Commands(), args[0]);
    if (!command)
        return fail(2, "unknown command '" + std::string(args[0]) + "' (see gatehold --help)");
    std::string path(command->name);
    std::size_t used = 1;
    if (command->commands) {
        const std::string see = " (see gatehold " + path + " --help)";
        if (args.size() < 2)
            return fail(2, "missing " + path + " command" + see);
        const Command *sub = findCommand(*command->commands, args[1]);
        if (!sub)
            return fail(2, "unknown " + path + " command '" + std::string(args[1]) + "'" + see);
        command = sub;
        path += ' ' + std::string(sub->name);
        used = 2;
    }

    try {
        const int code = command->run(Args(args).subspan(used));
        // What was printed is the result: a full disk or a closed pipe is a failure.
        if (std::fflush(stdout) != 0 || std::ferror(stdout))
            return fail(1, "cannot write the output");
        return code;
    } catch (const UsageError &e) {
        return fail(2, std::string(e.what()) + " (see gatehold " + path + " --help)");
    } catch (const std::exception &e) {
        return fail(1, e.what());
    }
}
