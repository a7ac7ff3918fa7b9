// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// gatehold: sets up and inspects what the Gatehold component works on.
//
// Exit codes: 0 success, 1 the task failed, 2 bad usage.

#include "Commands.h"
#include "ServerUris.h"

#include <gatehold/Version.h>

#include <algorithm>
#include <csignal>
#include <cctype>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include <poll.h>
#include <unistd.h>

using namespace gatehold::tool;

namespace {

bool isHelp(std::string_view word)
{
    return word == "--help" || word == "-h";
}

// A command's line in a list of commands: its synopsis, then its summary.
void printEntry(std::string_view name, const Command &c)
{
    std::cout << "  " << name << ' ' << c.synopsis << "\n      " << c.summary << '\n';
}

void printHelp()
{
    std::cout << "Usage: gatehold COMMAND [ARGUMENTS]\n\n"
                 "Commands:\n";
    for (const Command &c : Commands())
        if (c.run)
            printEntry(c.path, c);
    std::cout << "\nOptions:\n  -h, --help  show this help (after a command: its help)\n"
                 "  --version   show the version of Gatehold and exit\n\n"
                 "Exit status: 0 success, 1 the task failed, 2 bad usage.\n";
}

void printCommandHelp(const Command &c)
{
    std::cout << "Usage: gatehold " << c.path << ' ' << c.synopsis << "\n\n" << c.summary << '\n';
    if (!c.run) {
        std::cout << "\nCommands:\n";
        for (const Command *sub : CommandsOf(c))
            printEntry(sub->path.substr(c.path.size() + 1), *sub);
        std::cout << "\nSee \"gatehold " << c.path << " COMMAND --help\" for the options of one.\n";
    }
    if (!c.details.empty())
        std::cout << '\n' << c.details << '\n';
}

// The command that the first words name: a group's command ("users add"),
// or a command or group; null for none. Each word is one name, so
// "users add" in one word names nothing.
const Command *findCommand(std::span<const std::string_view> words)
{
    const auto oneName = [](std::string_view word) {
        return !word.empty() && word.find(' ') == std::string_view::npos;
    };
    if (words.empty() || !oneName(words[0]))
        return nullptr;
    if (words.size() > 1 && oneName(words[1]))
        if (const Command *sub = FindCommand(std::string(words[0]) + ' ' + std::string(words[1])))
            return sub;
    return FindCommand(words[0]);
}

// The help that the words (options left out) ask for: the command's, or a
// group command's, or else the whole list.
int help(const std::vector<std::string_view> &words)
{
    if (const Command *command = findCommand(words))
        printCommandHelp(*command);
    else
        printHelp();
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

// Why the output could not be written: a pipe whose reading end is closed
// says so, as a full disk does not.
std::string cannotWrite()
{
    pollfd out = {STDOUT_FILENO, POLLOUT, 0};
    if (::poll(&out, 1, 0) == 1 && (out.revents & POLLERR))
        return "cannot write the output: nothing reads it any more (a closed pipe)";
    return "cannot write the output";
}

} // namespace

int main(int argc, char **argv)
{
    // A reader that went away (`gatehold users list | head -1`) is a write
    // error reported below, not a death by signal with no word said.
    std::signal(SIGPIPE, SIG_IGN);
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
            return fail(1, cannotWrite());
        return 0;
    }

    const Command *command = findCommand(std::span(args).first(1));
    if (!command)
        return fail(2, "unknown command '" + std::string(args[0]) + "' (see gatehold --help)");
    std::size_t used = 1;
    if (!command->run) {
        const std::string group(command->path);
        const std::string see = " (see gatehold " + group + " --help)";
        if (args.size() < 2)
            return fail(2, "missing " + group + " command" + see);
        const Command *sub = findCommand(std::span(args).first(2));
        if (!sub || sub == command)
            return fail(2, "unknown " + group + " command '" + std::string(args[1]) + "'" + see);
        command = sub;
        used = 2;
    }
    const std::string path(command->path);

    try {
        const int code = command->run(Args(args).subspan(used));
        // What was printed is the result: a full disk or a closed pipe is a failure.
        if (std::fflush(stdout) != 0 || std::ferror(stdout))
            return fail(1, cannotWrite());
        return code;
    } catch (const UsageError &e) {
        return fail(2, std::string(e.what()) + " (see gatehold " + path + " --help)");
    } catch (const std::exception &e) {
        return fail(1, e.what());
    }
}
