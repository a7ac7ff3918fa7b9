// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// users list, add, passwd, access and delete: the rows of a users table,
// in a file or on a server.

#include "Commands.h"
#include "UsersTables.h"

#include <algorithm>
#include <memory>
#include <Lockout.h>
#include <Table.h>
#include <UsersTable.h>

#include <charconv>
#include <cstdio>
#include <optional>

namespace gatehold::tool {

namespace {

// Names and real names are printed one row to a line and tab-separated, so
// they must not hold line breaks or tabs; and they are text, which a table
// on a server (and a copy to one) stores only as UTF-8.
std::string plainText(std::string_view text, std::string_view what)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            throw UsageError(std::string(what) + " may not contain control characters");
    if (!IsUtf8(text))
        throw UsageError(std::string(what) + " is not UTF-8 text: '" + Printable(std::string(text))
                         + "'");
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

} // namespace

int RunUsersList(Args args)
{
    const CommandLine line =
        ParseCommandLine(args, {kTableOption, "--table-password", "--table-password-env"});
    ExpectOperands(line, 1, Usage("users list"));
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

int RunUsersAdd(Args args)
{
    const CommandLine line = ParseCommandLine(
        args,
        {kTableOption, "--real-name", "--access", "--password", "--table-password",
         "--table-password-env"},
        {kAllowEmpty, "--from-directory"});
    ExpectOperands(line, 2, Usage("users add"));
    const bool fromDirectory = line.Flag("--from-directory");
    if (fromDirectory && (line.Option("--password") || line.Option("--password-file")))
        throw UsageError("--from-directory: the user's password is the directory's; none is"
                         " given here");
    TUserEntry user;
    user.UserName = plainText(line.operands[1], "a user name");
    if (user.UserName.empty())
        throw UsageError("a user name cannot be empty");
    user.RealName = plainText(line.Option("--real-name").value_or(""), "a real name");
    const auto access = line.Option("--access");
    user.Access = access ? accessLevel(*access) : kNoAccess;
    user.FromDirectory = fromDirectory;
    const std::optional<std::string> password =
        fromDirectory ? std::nullopt : UserPasswordOption(line, "--password");

    NamedTable table = TableOf(line);
    if (fromDirectory && !table.onServer)
        throw UsageError("--from-directory: '" + table.name
                         + "' is a table file, which keeps its own passwords; only a"
                           " server-secured table takes people from the directory");
    return OnTables({&table}, [&] {
        const UsersFile users(table, line, FileUse::Change);
        // Asked before the password, so that nobody types one for nothing.
        if (users.Users().FindUser(user.UserName))
            throw std::runtime_error("user '" + user.UserName + "' already exists in '"
                                     + table.name + "'");
        if (fromDirectory) {
            users.Users().AddUser(user);
            return 0;
        }
        const TPasswordPolicy policy = users.Users().PasswordPolicy();
        // Checked before it is asked for, too: a name refused by the policy
        // is not worth typing a password for.
        if (password)
            ExpectPasswordTaken(line, policy, *password, user.UserName, user.RealName);
        user.Password = password ? *password
                                 : AskUserPassword(line, "Password for " + user.UserName + ": ",
                                                   "password for " + user.UserName);
        ExpectPasswordTaken(line, policy, user.Password, user.UserName, user.RealName);
        users.Users().AddUser(user);
        return 0;
    });
}

int RunUsersPasswd(Args args)
{
    const CommandLine line = ParseCommandLine(
        args, {kTableOption, "--password", "--table-password", "--table-password-env"},
        {kAllowEmpty, "--temporary"});
    ExpectOperands(line, 2, Usage("users passwd"));
    std::optional<std::string> password = UserPasswordOption(line, "--password");
    NamedTable table = TableOf(line);
    return OnTables({&table}, [&] {
        const std::string name(line.operands[1]);
        const UsersFile users(table, line, FileUse::Change);
        users.FindUser(name);
        if (users.Users().PasswordIsDirectorys())
            throw std::runtime_error(Printable(name) + "'s password is the directory's: it is"
                                                       " changed there, not in '" + table.name
                                     + "'");
        const TPasswordPolicy policy = users.Users().PasswordPolicy();
        const std::string realName = users.Users().CurrentUser().RealName;
        if (!password)
            password = AskUserPassword(line, "New password for " + name + ": ",
                                       "new password for " + name);
        ExpectPasswordTaken(line, policy, *password, name, realName);
        // A temporary password is one its owner must replace at his next
        // login, before anything else.
        users.Users().ChangePassword(*password, line.Flag("--temporary"));
        return 0;
    });
}

namespace {

constexpr std::string_view kForce = "--force";

// Makes the user's row current, for a change that takes him from level 0.
// Applications keep for level 0 what only the strongest may do, the users'
// administration above all, so the last user there stays unless --force
// says otherwise; `forced` says what --force does then.
void findUserLeavingLevelZero(const UsersFile &users, std::string_view name,
                              const CommandLine &line, std::string_view forced)
{
    users.FindUser(name);
    if (!line.Flag(kForce) && users.Users().IsLastAdministrator())
        throw std::runtime_error("'" + std::string(name) + "' is the last user at level 0 in '"
                                 + users.Name()
                                 + "': without one, what is open to level 0 only (such as the"
                                   " users' administration) is open to nobody; "
                                 + std::string(kForce) + " " + std::string(forced)
                                 + " all the same");
}

} // namespace

int RunUsersAccess(Args args)
{
    const CommandLine line = ParseCommandLine(
        args, {kTableOption, "--table-password", "--table-password-env"}, {kForce});
    ExpectOperands(line, 3, Usage("users access"));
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

int RunUsersDelete(Args args)
{
    const CommandLine line = ParseCommandLine(
        args, {kTableOption, "--table-password", "--table-password-env"}, {kForce});
    ExpectOperands(line, 2, Usage("users delete"));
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
// digits), which is what unlocks it. Anything else unlocks nothing, and
// saying it did would leave the administrator believing a name was freed.
int RunUsersUnlock(Args args)
{
    const CommandLine line =
        ParseCommandLine(args, {kTableOption, "--table-password", "--table-password-env"});
    ExpectOperands(line, 2, Usage("users unlock"));
    const std::string name(line.operands[1]);
    if (name.empty())
        throw UsageError("the user name to unlock is empty");
    const bool digest = name.size() == 17 && name[0] == '?'
                        && std::all_of(name.begin() + 1, name.end(), [](char c) {
                               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
                           });
    NamedTable table = TableOf(line);
    return OnTables({&table}, [&] {
        const UsersFile users(table, line, FileUse::Change);
        if (users.Secured())
            throw std::runtime_error("'" + table.name
                                     + "' is server-secured: its server keeps its logins'"
                                       " failures, not gatehold");
        if (!digest && !users.Users().FindUser(name))
            throw std::runtime_error("no user '" + Printable(name) + "' in '" + table.name
                                     + "'; a name that matches no user is unlocked by the digest"
                                       " that gatehold audit shows for it ('?' and 16 hex digits)");
        TLockout(users.Table()).Unlock(name);
        return 0;
    });
}

namespace {

// Stops or restores a person's logins to the server; only a
// server-secured table has people who log in as themselves.
int login(Args args, bool enabled)
{
    const std::string_view verb = enabled ? "enable" : "disable";
    const CommandLine line = ParseCommandLine(args, {kTableOption});
    ExpectOperands(line, 2, Usage("users " + std::string(verb)));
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
        // Opened without a table password: one that needs it is not a table
        // whose people log in, and no password is asked for it.
        std::unique_ptr<TUsersTableFile> file;
        try {
            file = std::make_unique<TUsersTableFile>(table.location, std::nullopt);
        } catch (const EDBEngineError &e) {
            if (e.ErrorCode() == TDBErrorCode::InvalidPassword)
                throw notSecured();
            throw;
        }
        if (!file->Table().HasFeature(TTableFeature::PersonalLogins))
            throw notSecured();
        SetPersonLogin(file->Table(), name, enabled);
        return 0;
    });
}

} // namespace

int RunUsersDisable(Args args)
{
    return login(args, false);
}

int RunUsersEnable(Args args)
{
    return login(args, true);
}

} // namespace gatehold::tool
