// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// server init and drop, and copy --server-secured: users tables whose server
// keeps the people, each a role of its own that logs in as himself.

#include "Commands.h"
#include "Passwords.h"
#include "UsersTables.h"

#include <DBErrors.h>
#include <PasswordCipher.h>
#include <SecuredUsersTable.h>
#include <ServerSecured.h>
#include <Table.h>
#include <UsersTable.h>
#include <UsersTableFile.h>

#include <optional>

namespace gatehold::tool {

namespace {

constexpr std::string_view kAdmin = "--admin";

// The table of a server command: only a server's URI names one.
NamedTable serverTable(const CommandLine &line, std::string_view usage)
{
    const auto name = line.Option(kTableOption);
    if (!name)
        throw UsageError("missing " + std::string(kTableOption) + " NAME: " + std::string(usage));
    NamedTable table = TableOf(line);
    if (!table.onServer)
        throw UsageError("'" + std::string(line.operands[0])
                         + "' is a table file, not a server's URI: a server-secured table lies"
                           " on a PostgreSQL server");
    return table;
}

std::string plainName(std::string_view text, std::string_view what)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            throw UsageError(std::string(what) + " may not contain control characters");
    return std::string(text);
}

int init(Args args)
{
    constexpr std::string_view usage = "server init URI --table NAME --admin NAME";
    const CommandLine line = ParseCommandLine(
        args, {kTableOption, kRolePrefix, kAdmin, "--real-name", "--admin-password"},
        {kAllowEmpty});
    ExpectOperands(line, 1, usage);
    NamedTable table = serverTable(line, usage);
    const auto adminGiven = line.Option(kAdmin);
    if (!adminGiven)
        throw UsageError("missing " + std::string(kAdmin) + " NAME: " + std::string(usage));
    TServerPerson admin;
    admin.UserName = plainName(*adminGiven, "a user name");
    if (admin.UserName.empty())
        throw UsageError("a user name cannot be empty");
    admin.RealName = plainName(line.Option("--real-name").value_or(""), "a real name");
    admin.Access = kStrongestAccess;
    std::optional<std::string> password = UserPasswordOption(line, "--admin-password");
    const std::string prefix(line.Option(kRolePrefix).value_or(""));

    return OnTables({&table}, [&] {
        SignIn(table);
        // Before any password is typed for it.
        ExpectNewTable(table, line.operands[0]);
        admin.Password = password ? *password
                                  : AskUserPassword(line, "Password for " + admin.UserName + ": ",
                                                    "password for " + admin.UserName);
        CreateSecuredUsersTable(table.location.Location, table.location.TableName, prefix,
                                {admin});
        return 0;
    });
}

int drop(Args args)
{
    constexpr std::string_view usage = "server drop URI --table NAME";
    const CommandLine line = ParseCommandLine(args, {kTableOption});
    ExpectOperands(line, 1, usage);
    NamedTable table = serverTable(line, usage);
    return OnTables({&table}, [&] {
        SignIn(table);
        const std::vector<std::string> persons =
            DropSecuredTable(table.location.Location, table.location.TableName);
        std::string names;
        for (const std::string &person : persons)
            names += (names.empty() ? "" : ", ") + Printable(person);
        WriteLine(table.name + ": dropped, and the roles of its " + std::to_string(persons.size())
                  + (persons.size() == 1 ? " person" : " persons") + " removed"
                  + (names.empty() ? "" : ": " + names));
        return 0;
    });
}

} // namespace

int CopyToSecured(const CommandLine &line, NamedTable &from, NamedTable &to)
{
    if (!to.onServer)
        throw UsageError("'" + std::string(line.operands[1])
                         + "' is a table file, not a server's URI: a server-secured table lies"
                           " on a PostgreSQL server");
    const std::string prefix(line.Option(kRolePrefix).value_or(""));
    const std::optional<std::string> given = GivenTablePassword(line);
    return OnTables({&from, &to}, [&] {
        const std::optional<std::string> tablePassword =
            ReadyToCopy(from, to, line.operands[1], given, [&] {
                // A damaged row would come out changed: a missing level as
                // the weakest, a missing password as none.
                if (const std::vector<std::string> problems =
                        CheckTable(from.location, UsersTableDef());
                    !problems.empty())
                    throw std::runtime_error("'" + from.name + "' is damaged: " + problems.front()
                                             + " (gatehold check names the damage); it is not"
                                               " copied");
            });
        const TUsersTableFile source(from.location, tablePassword);
        TTable &t = source.Table();
        if (IsSecuredTable(source.Table()))
            throw std::runtime_error("'" + from.name
                                     + "' is server-secured already: its passwords are its"
                                       " server's, which no copy reads");
        const TUsersTable users = source.Users();
        std::vector<TServerPerson> persons;
        std::vector<std::string> unusable;
        bool administered = false;
        t.SetIndexFieldNames(UsersIndex::ByUserName);
        for (t.First(); !t.Eof(); t.Next()) {
            const TUserRow row = users.CurrentUser();
            const std::string stored = t.FieldByName(UsersField::Password).AsString();
            TServerPerson person;
            person.UserName = row.UserName;
            person.RealName = row.RealName;
            person.UserId = row.UserId;
            person.Access = row.Access;
            // The legacy cipher has no key, so its form gives the password
            // back; a hash gives nothing, and its person has none until one
            // is set.
            if (!IsPasswordHash(stored))
                person.Password = DecryptPassword(stored);
            if (person.Password.empty())
                unusable.push_back(Printable(person.UserName));
            administered = administered || person.Access == kStrongestAccess;
            persons.push_back(std::move(person));
        }
        if (!administered)
            throw std::runtime_error("'" + from.name
                                     + "' has no user at level 0: nobody could administer the"
                                       " server-secured table; give one level 0 first");
        CreateSecuredUsersTable(to.location.Location, to.location.TableName, prefix, persons);
        const std::size_t copied = persons.size();
        WriteLine(std::to_string(copied) + (copied == 1 ? " user" : " users") + " copied from "
                  + from.name + " to " + to.name + ", each a person of the server");
        if (!unusable.empty()) {
            std::string names;
            for (const std::string &name : unusable)
                names += (names.empty() ? "" : ", ") + name;
            WriteLine("made without a usable password; set one with `gatehold users passwd`: "
                      + names);
        }
        return 0;
    });
}

const std::vector<Command> &ServerCommands()
{
    static const std::string initDetails =
        "Makes the server-secured users table NAME with its first person, the\n"
        "administrator ADMIN at level 0. It makes, in one transaction, a NOLOGIN\n"
        "owner role P\"owner\" that owns all of it, the level roles P\"level_0\" to\n"
        "P\"level_10\" (each a member of the next weaker one, so that a right granted\n"
        "to level 3 reaches levels 0 to 3), the view NAME that every person reads, the\n"
        "trail NAME$audit that level 0 reads and only the server writes, and the\n"
        "functions through which a person at level 0 changes people; gatehold server\n"
        "drop removes all of it. Each person is a role of the server that logs in as\n"
        "himself with his own password (SCRAM-SHA-256); the server checks every change\n"
        "and records it. Run it as a role that may create roles and owns the\n"
        "database, or as a superuser; grant the application's own tables to the level\n"
        "roles afterwards.\n\n"
        "Options:\n"
        "  --table NAME            the table's name: letters, digits and '_'\n"
        "  --role-prefix P         the prefix of its roles (NAME and '_'); two tables on\n"
        "                          one server need two prefixes\n"
        "  --admin NAME            the administrator's user name, which becomes his role\n"
        "  --real-name TEXT        his full name (empty)\n"
        "  --admin-password TEXT   his password (asked when not given); seen by every\n"
        "                          local account while gatehold runs\n"
        "  --admin-password-file FILE\n"
        "                          read it from the first line of FILE (-: standard\n"
        "                          input)\n"
        "  --allow-empty-password  accept an empty one (refused otherwise): he is then\n"
        "                          made without a usable password, and cannot log in\n"
        "                          until someone sets one\n\n"
        "The administrator's password, not given, is asked on the terminal or read as\n"
        "a line of standard input. An existing table, or one whose roles are there, is\n"
        "never overwritten.\n\n"
        + std::string(kServerHelp);
    static const std::string dropDetails =
        "Removes everything that gatehold server init made for the table NAME: its\n"
        "persons' roles, its level roles and owner role, the view, the tables, the\n"
        "trail and the functions, and every right granted to its level roles. Prints\n"
        "the persons whose roles it removed. Run it as gatehold server init was run.\n\n"
        "Options:\n"
        "  --table NAME            the table's name\n\n"
        + std::string(kServerHelp);
    static const std::vector<Command> commands = {
        {"init",
         "URI --table NAME [--role-prefix P] --admin NAME [--real-name TEXT] "
         "[--admin-password TEXT] [--allow-empty-password]",
         "make a server-secured users table, whose server enforces levels and passwords, with "
         "its administrator",
         init, initDetails},
        {"drop", "URI --table NAME",
         "remove a server-secured users table and the roles of its persons", drop, dropDetails},
    };
    return commands;
}

} // namespace gatehold::tool
