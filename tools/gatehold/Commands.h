// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace gatehold::tool {

// The words after the command's name, "--" included: a command that takes
// option-like texts needs to know where the options end.
using Args = std::span<const std::string_view>;

// Wrong words on the command line: exit 2 with the message.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A command of the tool, its help beside it. A group ("users") runs nothing
// and has its commands as the entries whose path starts with its name.
struct Command {
    std::string_view path;     // "create", or a group's name and its command's: "users add"
    std::string_view synopsis; // what follows the path: operands, then [options]
    std::string_view summary;  // one paragraph, for the list of commands
    int (*run)(Args args) = nullptr; // none for a group of commands
    std::string details = {};        // the options and notes, for the command's own help
};

// Every command in the order the help lists them, groups before their commands.
const std::vector<Command> &Commands();
const Command *FindCommand(std::string_view path);
// The commands of a group, in order.
std::vector<const Command *> CommandsOf(const Command &group);
// The path and what a command cannot go without, for usage errors:
// "users add FILE|URI NAME" (the synopsis without its [optional] parts).
std::string Usage(std::string_view path);

int RunCipher(Args args);
int RunCreate(Args args);
int RunCheck(Args args);
int RunCopy(Args args);
int RunUpgrade(Args args);
int RunSet(Args args);
int RunAudit(Args args);
int RunUsersList(Args args);
int RunUsersAdd(Args args);
int RunUsersPasswd(Args args);
int RunUsersAccess(Args args);
int RunUsersDelete(Args args);
int RunUsersUnlock(Args args);
int RunUsersDisable(Args args);
int RunUsersEnable(Args args);
int RunServerInit(Args args);
int RunServerDrop(Args args);
int RunServerSet(Args args);

// A command's words split into operands, options and flags. An option takes
// a value, as "--name VALUE" or "--name=VALUE"; a flag ("--force") takes
// none. Both may stand anywhere before "--", after which every word is an
// operand.
struct CommandLine {
    std::vector<std::string_view> operands;
    std::map<std::string_view, std::string_view, std::less<>> options;
    std::set<std::string_view, std::less<>> flags;

    std::optional<std::string_view> Option(std::string_view name) const;
    bool Flag(std::string_view name) const;
};
// Raises UsageError for an unknown option or flag, an option without its
// value, a flag with one, or either given twice.
CommandLine ParseCommandLine(Args args, std::initializer_list<std::string_view> options,
                             std::initializer_list<std::string_view> flags = {});
// Raises UsageError unless there are exactly `count` operands.
void ExpectOperands(const CommandLine &line, std::size_t count, std::string_view usage);

// The settings that --lockout and --audit give a new table (none for "off").
std::map<std::string, std::string> NewTableSettings(const CommandLine &line);
struct NamedTable;
// The password that opens an existing table: given, or asked only when the
// table has one.
std::optional<std::string> TablePasswordFor(const NamedTable &table, const CommandLine &line);

// Text helpers shared by the commands.
std::string ToHex(std::string_view bytes);
// `text` as a terminal can show it without being steered by it: names that
// users typed, or that other programs wrote. A C0 control (line breaks and
// tabs among them, which would break a line of output), DEL or a byte that is
// not UTF-8 is shown as \xNN; a C1 control or a mark that turns the text's
// direction (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069) as
// \u{NNNN}, its code point in hex; a backslash as \\.
std::string Printable(const std::string &text);

// Whether `text` is well-formed UTF-8 throughout.
bool IsUtf8(std::string_view text);
int HexDigit(char c); // its value, or -1 for a character that is no hex digit
std::string FromHex(std::string_view hex); // raises UsageError when malformed
void WriteLine(std::string_view bytes);

} // namespace gatehold::tool
