// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// users list, add, passwd, access and delete: the rows of a users table,
// in a file or on a server.

#include "Commands.h"
#include "UsersTables.h"

#include <Lockout.h>
#include <Table.h>
#include <UsersTable.h>

#include <charconv>
#include <cstdio>
#include <optional>

namespace gatehold::tool {

namespace {

// Names and real names are printed one row to a line and tab-separated, so
// they must not hold line breaks or tabs.
std::string plainText(std::string_view text, std::string_view what)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            throw UsageError(std::string(what) + " may not contain control characters");
    return std::string(text);
}

int accessLevel(std::string_view text)
{
    int level = -1;
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, level);
    if (text.empty() || error != std::errc() || stop != end || level < 0 || level > kNoAccess)
        throw UsageError("access level '" + std::string(text) + "' is not a whole number from 0 to "
                         + std::to_string(kNoAccess));
    return level;
}

constexpr std::string_view kTablePasswordHelp =
    "  --table-password TEXT  the password of a protected table (asked on a\n"
    "                         terminal, or read as the first line of standard\n"
    "                         input, when not given)\n"
    "  --table-password-env NAME\n"
    "                         take the table password from the environment\n"
    "                         variable NAME\n"
    "  --table-password-file FILE\n"
    "                         read it from the first line of FILE (-: standard\n"
    "                         input), where other local users cannot see it";

constexpr std::string_view kAllowEmptyHelp =
    "  --allow-empty-password accept an empty password, given or read (refused\n"
    "                         otherwise: it lets in whoever knows the user name)\n";

int list(Args args)
{
    const CommandLine line =
        ParseCommandLine(args, {kTableOption, "--table-password", "--table-password-env"});
    ExpectOperands(line, 1, "users list FILE|URI");
    NamedTable table = TableOf(line);
    return OnTables({&table}, [&] {
        const UsersFile users(table, line, FileUse::Read);
        TTable &t = users.Table();
        // A server-secured table's server keeps its rows whole, and its
        // passwords as the logins' own, never in a row.
        const bool checked = !users.Secured();
        int damaged = 0;
        for (t.First(); !t.Eof(); t.Next()) {
            // Printed as it reads, an empty field as nothing, then flagged.
            WriteLine(t.FieldByName(UsersField::UserId).AsString() + '\t'
                      + t.FieldByName(UsersField::Access).AsString() + '\t'
                      + Printable(t.FieldByName(UsersField::UserName).AsString()) + '\t'
                      + Printable(t.FieldByName(UsersField::RealName).AsString()));
            if (!checked)
                continue;
            for (const std::string &what : users.Users().CurrentRowProblems()) {
                std::fflush(stdout);
                std::fprintf(stderr, "gatehold: the row of UserId %s is damaged: %s\n",
                             t.FieldByName(UsersField::UserId).AsString().c_str(), what.c_str());
                ++damaged;
            }
        }
        return damaged ? 1 : 0;
    });
}

int add(Args args)
{
    const CommandLine line = ParseCommandLine(
        args,
        {kTableOption, "--real-name", "--access", "--password", "--table-password",
         "--table-password-env"},
        {kAllowEmpty});
    ExpectOperands(line, 2, "users add FILE|URI NAME");
    TUserEntry user;
    user.UserName = plainText(line.operands[1], "a user name");
    if (user.UserName.empty())
        throw UsageError("a user name cannot be empty");
    user.RealName = plainText(line.Option("--real-name").value_or(""), "a real name");
    const auto access = line.Option("--access");
    user.Access = access ? accessLevel(*access) : kNoAccess;
    const std::optional<std::string> password = UserPasswordOption(line, "--password");

    NamedTable table = TableOf(line);
    return OnTables({&table}, [&] {
        const UsersFile users(table, line, FileUse::Change);
        // Asked before the password, so that nobody types one for nothing.
        if (users.Users().FindUser(user.UserName))
            throw std::runtime_error("user '" + user.UserName + "' already exists in '"
                                     + table.name + "'");
        user.Password = password ? *password
                                 : AskUserPassword(line, "Password for " + user.UserName + ": ",
                                                   "password for " + user.UserName);
        users.Users().AddUser(user);
        return 0;
    });
}

int passwd(Args args)
{
    const CommandLine line = ParseCommandLine(
        args, {kTableOption, "--password", "--table-password", "--table-password-env"},
        {kAllowEmpty});
    ExpectOperands(line, 2, "users passwd FILE|URI NAME");
    std::optional<std::string> password = UserPasswordOption(line, "--password");
    NamedTable table = TableOf(line);
    return OnTables({&table}, [&] {
        const std::string name(line.operands[1]);
        const UsersFile users(table, line, FileUse::Change);
        users.FindUser(name);
        if (!password)
            password = AskUserPassword(line, "New password for " + name + ": ",
                                       "new password for " + name);
        users.Users().ChangePassword(*password);
        return 0;
    });
}

constexpr std::string_view kForce = "--force";

// The users at level 0, counted no further than two.
int strongestUsers(const UsersFile &users)
{
    TTable &t = users.Table();
    t.SetIndexFieldNames(UsersIndex::ByAccess);
    int found = 0;
    if (t.FindKey(static_cast<long long>(kStrongestAccess)))
        for (; found < 2 && !t.Eof()
               && users.Users().CurrentUser().Access == kStrongestAccess;
             t.Next())
            ++found;
    return found;
}

// Makes the user's row current, for a change that takes him from level 0.
// Applications keep for level 0 what only the strongest may do, the users'
// administration above all, so the last user there stays unless --force
// says otherwise; `forced` says what --force does then.
void findUserLeavingLevelZero(const UsersFile &users, std::string_view name,
                              const CommandLine &line, std::string_view forced)
{
    users.FindUser(name);
    if (line.Flag(kForce) || users.Users().CurrentUser().Access != kStrongestAccess)
        return;
    if (strongestUsers(users) < 2)
        throw std::runtime_error("'" + std::string(name) + "' is the last user at level 0 in '"
                                 + users.Name()
                                 + "': without one, what is open to level 0 only (such as the"
                                   " users' administration) is open to nobody; "
                                 + std::string(kForce) + " " + std::string(forced)
                                 + " all the same");
    users.FindUser(name);
}

int access(Args args)
{
    const CommandLine line = ParseCommandLine(
        args, {kTableOption, "--table-password", "--table-password-env"}, {kForce});
    ExpectOperands(line, 3, "users access FILE|URI NAME LEVEL");
    const int level = accessLevel(line.operands[2]);
    NamedTable table = TableOf(line);
    return OnTables({&table}, [&] {
        const UsersFile users(table, line, FileUse::Change);
        if (level == kStrongestAccess)
            users.FindUser(line.operands[1]);
        else
            findUserLeavingLevelZero(users, line.operands[1], line, "changes his level");
        users.Users().ChangeAccess(level);
        return 0;
    });
}

int remove(Args args)
{
    const CommandLine line = ParseCommandLine(
        args, {kTableOption, "--table-password", "--table-password-env"}, {kForce});
    ExpectOperands(line, 2, "users delete FILE|URI NAME");
    NamedTable table = TableOf(line);
    return OnTables({&table}, [&] {
        const UsersFile users(table, line, FileUse::Change);
        findUserLeavingLevelZero(users, line.operands[1], line, "deletes him");
        users.Table().Delete();
        return 0;
    });
}

// Frees a locked name at every machine. The name is taken as the trail
// shows it: one that matches no user is there as its digest ("?" and 16 hex
// digits), which is what unlocks it.
int unlock(Args args)
{
    const CommandLine line =
        ParseCommandLine(args, {kTableOption, "--table-password", "--table-password-env"});
    ExpectOperands(line, 2, "users unlock FILE|URI NAME");
    NamedTable table = TableOf(line);
    return OnTables({&table}, [&] {
        const UsersFile users(table, line, FileUse::Change);
        if (users.Secured())
            throw std::runtime_error("'" + table.name
                                     + "' is server-secured: its server keeps its logins'"
                                       " failures, not gatehold");
        TLockout(users.Table()).Unlock(std::string(line.operands[1]));
        return 0;
    });
}

// Stops or restores a person's logins to the server; only a
// server-secured table has people who log in as themselves.
int login(Args args, bool enabled)
{
    const std::string_view verb = enabled ? "enable" : "disable";
    const CommandLine line = ParseCommandLine(args, {kTableOption});
    ExpectOperands(line, 2, "users " + std::string(verb) + " URI NAME");
    NamedTable table = TableOf(line);
    const std::string name(line.operands[1]);
    const auto notSecured = [&] {
        return std::runtime_error("'" + table.name
                                  + "' is not a server-secured table: its users do not log in to"
                                    " the server as themselves, so they have no login to "
                                  + std::string(verb) + " (gatehold server init makes one)");
    };
    if (!table.onServer)
        throw notSecured();
    return OnTables({&table}, [&] {
        SignIn(table);
        // A table with a password of its own is a shared-login one: no
        // password is asked for a table that cannot be meant.
        if (IsTableProtected(table.location))
            throw notSecured();
        const TUsersTableFile file(table.location, std::nullopt);
        if (!IsSecuredTable(file.Table()))
            throw notSecured();
        SetPersonLogin(file.Table(), name, enabled);
        return 0;
    });
}

int disable(Args args)
{
    return login(args, false);
}

int enable(Args args)
{
    return login(args, true);
}

} // namespace

const std::vector<Command> &UsersCommands()
{
    // Every users command names its table alike.
    static const std::string tableHelp = "\n" + std::string(kTableOptionHelp) + "\n\n"
                                         + std::string(kServerHelp);
    static const std::string tablePasswordOnly =
        "Options:\n" + std::string(kTablePasswordHelp) + tableHelp;
    static const std::string accessOptions =
        "Options:\n"
        "  --force                take the last user at level 0 to another level all\n"
        "                         the same (refused otherwise: what is open to level 0\n"
        "                         only, such as the users' administration, would be\n"
        "                         open to nobody)\n"
        + std::string(kTablePasswordHelp) + tableHelp;
    static const std::string deleteOptions =
        "Options:\n"
        "  --force                delete the last user at level 0 all the same (refused\n"
        "                         otherwise: what is open to level 0 only, such as the\n"
        "                         users' administration, would be open to nobody)\n"
        + std::string(kTablePasswordHelp) + tableHelp;
    static const std::string addOptions =
        "Options:\n"
        "  --real-name TEXT       the user's full name (empty)\n"
        "  --access N             access level, 0 (strongest) to 10 (weakest; the default)\n"
        "  --password TEXT        the user's password (asked when not given); seen by\n"
        "                         every local account while gatehold runs\n"
        "  --password-file FILE   read it from the first line of FILE (-: standard\n"
        "                         input)\n"
        + std::string(kAllowEmptyHelp) + std::string(kTablePasswordHelp) + tableHelp;
    static const std::string passwdOptions =
        "Options:\n"
        "  --password TEXT        the new password (asked when not given); seen by\n"
        "                         every local account while gatehold runs\n"
        "  --password-file FILE   read it from the first line of FILE (-: standard\n"
        "                         input)\n"
        + std::string(kAllowEmptyHelp) + std::string(kTablePasswordHelp) + tableHelp;
    static const std::string loginOptions =
        "Only a server-secured table (gatehold server init) has people who log in to\n"
        "its server as themselves. A person disabled keeps his row, his level and his\n"
        "password, and cannot log in until he is enabled again; the server keeps at\n"
        "least one person at level 0 who can log in. The URI logs in as a person at\n"
        "level 0.\n\n"
        "Options:" + tableHelp;
    static const std::vector<Command> commands = {
        {"list", "FILE|URI [--table NAME] [--table-password TEXT]",
         "print each user as UserId, Access, User Name and Real Name, tab-separated, "
         "in name order",
         list, tablePasswordOnly},
        {"add", "FILE|URI NAME [--table NAME] [--real-name TEXT] [--access N] [--password TEXT] "
                "[--allow-empty-password] [--table-password TEXT]",
         "add the user NAME", add, addOptions},
        {"passwd", "FILE|URI NAME [--table NAME] [--password TEXT] [--allow-empty-password] "
                   "[--table-password TEXT]",
         "change the password of the user NAME", passwd, passwdOptions},
        {"access", "FILE|URI NAME LEVEL [--table NAME] [--force] [--table-password TEXT]",
         "set the access level of the user NAME: 0 (strongest) to 10 (weakest)", access,
         accessOptions},
        {"delete", "FILE|URI NAME [--table NAME] [--force] [--table-password TEXT]",
         "delete the user NAME", remove, deleteOptions},
        {"unlock", "FILE|URI NAME [--table NAME] [--table-password TEXT]",
         "let the user NAME (or the unknown name the trail shows as ?DIGEST) log in again at "
         "every machine where failed logins have locked it",
         unlock, tablePasswordOnly},
        {"disable", "URI NAME [--table NAME]",
         "stop the person NAME of a server-secured table from logging in to its server", disable,
         loginOptions},
        {"enable", "URI NAME [--table NAME]",
         "let the person NAME of a server-secured table log in to its server again", enable,
         loginOptions},
    };
    return commands;
}

} // namespace gatehold::tool
