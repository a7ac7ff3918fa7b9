// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// server init and drop, and copy --server-secured: users tables whose server
// keeps the people, each a role of its own that logs in as himself.

#include "Commands.h"
#include "Passwords.h"
#include "UsersTables.h"

#include <DBErrors.h>
#include <KerberosTicket.h>
#include <PasswordCipher.h>
#include <SecuredUsersTable.h>
#include <ServerSecured.h>
#include <Table.h>
#include <UsersTable.h>
#include <UsersTableFile.h>

#include <cctype>
#include <cstdio>
#include <optional>

namespace gatehold::tool {

namespace {

constexpr std::string_view kAdmin = "--admin";
constexpr std::string_view kTrailKeep = "--trail-keep";
constexpr std::string_view kConnectionLimit = "--connection-limit";

// A whole number from 1 to `most` given to `option`.
int countOption(const CommandLine &line, std::string_view option, int most)
{
    // Gives 0 when the option is absent. No accepted number is 0, because the range starts at 1.
    const auto given = line.Option(option);
    if (!given)
        return 0;
    int value = 0;
    for (const char c : *given) {
        // The running value is checked against `most` before each digit is added, so the int
        // cannot overflow. With most 10000, "123456" throws at its sixth digit, when value is
        // already 12345.
        if (c < '0' || c > '9' || value > most)
            throw UsageError(std::string(option) + " takes a whole number from 1 to "
                             + std::to_string(most));
        value = value * 10 + (c - '0');
    }
    // An empty text or "0" leaves value below 1, and a last digit can push it past `most` ("20000"
    // for 10000). So the range is checked again after the loop.
    if (given->empty() || value < 1 || value > most)
        throw UsageError(std::string(option) + " takes a whole number from 1 to "
                         + std::to_string(most));
    return value;
}

// The table of a server command: only a server's URI names one.
NamedTable serverTable(const CommandLine &line, std::string_view usage)
{
    // The --table option must be given here before TableOf(line) builds the table from the line. A
    // table file is then refused, since every server command works on a PostgreSQL server.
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

// The lines that send the directory role's members to the office's
// directory: pg_hba.conf lines go before those that match every user (the
// first line that matches a connection decides).
void printDirectoryLines(std::string_view auth, const std::string &role, const CommandLine &line)
{
    // PostgreSQL lets every role set its own password (ALTER ROLE): a
    // connection that the directory's line does not match (not encrypted
    // as it demands, or through the server's own socket) must not fall
    // through to a line that would take one.
    const std::string rejected = "# and nothing else for them, so that a password a member sets"
                                 " himself with psql\n# is never asked for\n"
                                 "host  all  +" + role + "  all  reject\n"
                                 "local  all  +" + role + "  reject";
    // For gss the realm comes from --realm, then from the current Kerberos ticket's principal,
    // then falls back to EXAMPLE.ORG. The ticket's realm is what follows its last '@'; a principal
    // with no '@' is taken whole, because rfind's npos plus one is 0.
    if (auth == "gss") {
        std::string realm(line.Option("--realm").value_or(""));
        if (realm.empty())
            if (const std::optional<TKerberosTicket> ticket = KerberosTicket())
                realm = ticket->Principal.substr(ticket->Principal.rfind('@') + 1);
        if (realm.empty())
            realm = "EXAMPLE.ORG";
        std::string escaped;
        for (const char c : realm)
            escaped += std::string(c == '.' ? "\\" : "") + c;
        WriteLine("# pg_hba.conf, before the lines that match every user: the members of " + role
                  + "\n# sign on with a Kerberos ticket of the realm " + realm
                  + ", over a GSSAPI-encrypted connection\n"
                    "hostgssenc  all  +" + role + "  all  gss include_realm=1 krb_realm=" + realm
                  + " map=gatehold\n" + rejected + "\n"
                    "# pg_ident.conf: each principal of the realm is the role of his name\n"
                    "gatehold  /^(.*)@" + escaped + "$  \\1\n"
                    "# postgresql.conf: the server's key, for the principal postgres/HOST@"
                  + realm + "\n# krb_server_keyfile = '/etc/postgresql/postgres.keytab'");
        return;
    }
    // Any auth but gss reaches here, which RunServerInit limits to ldap. A given --ldap-url was
    // checked there for quotes and control characters, since it is printed between double quotes.
    const std::string url(line.Option("--ldap-url")
                              .value_or("ldap://ldap.example.org/ou=people,dc=example,dc=org?uid?sub"));
    WriteLine("# pg_hba.conf, before the lines that match every user: the members of " + role
              + "\n# log in with the password the directory keeps, which travels to the"
                " server:\n# over TLS only\n"
                "hostssl  all  +" + role + "  all  ldap ldapurl=\"" + url + "\"\n" + rejected);
}

// Returns `text` as it is, or throws for any byte below 0x20 or DEL. Bytes from 0x80 up pass,
// because of the cast to unsigned char, so UTF-8 names are accepted; `what` only words the error.
std::string plainName(std::string_view text, std::string_view what)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            throw UsageError(std::string(what) + " may not contain control characters");
    return std::string(text);
}

} // namespace

// Makes a server-secured users table whose only person is its administrator. Every usage error is
// raised before OnTables, so a bad option never reaches the server.
int RunServerInit(Args args)
{
    const std::string usage = Usage("server init");
    const CommandLine line = ParseCommandLine(
        args,
        {kTableOption, kRolePrefix, kAdmin, "--real-name", "--admin-password", "--auth",
         "--realm", "--ldap-url"},
        {kAllowEmpty});
    ExpectOperands(line, 1, usage);
    // Where the office's directory checks the people, the administrator is
    // one of them too.
    const std::string auth(line.Option("--auth").value_or("password"));
    if (auth != "password" && auth != "gss" && auth != "ldap")
        throw UsageError("--auth takes password, gss or ldap, not '" + auth + "'");
    // gss and ldap both leave the administrator's password to the office's directory, so none is
    // taken, asked for or checked here.
    const bool directory = auth != "password";
    if (directory && (line.Option("--admin-password") || line.Option("--admin-password-file")))
        throw UsageError("--auth " + auth + ": the administrator's password is the directory's;"
                                            " none is given here");
    if (line.Option("--realm") && auth != "gss")
        throw UsageError("--realm is for --auth gss");
    if (line.Option("--ldap-url") && auth != "ldap")
        throw UsageError("--ldap-url is for --auth ldap");
    // It is printed inside a quoted pg_hba.conf option.
    for (const char c : line.Option("--ldap-url").value_or(""))
        if (c == '"' || static_cast<unsigned char>(c) < 0x20)
            throw UsageError("--ldap-url may not hold quotes or control characters");
    // The realm is printed unquoted into pg_hba.conf and into a pg_ident.conf pattern, hence the
    // narrow set of characters.
    for (const char c : line.Option("--realm").value_or(""))
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_')
            throw UsageError("--realm takes a realm's name: letters, digits, '.', '-' and '_'");
    NamedTable table = serverTable(line, usage);
    const auto adminGiven = line.Option(kAdmin);
    if (!adminGiven)
        throw UsageError("missing " + std::string(kAdmin) + " NAME: " + std::string(usage));
    TServerPerson admin;
    // The user name must be non-empty and free of control characters; the real name may be empty.
    admin.UserName = plainName(*adminGiven, "a user name");
    if (admin.UserName.empty())
        throw UsageError("a user name cannot be empty");
    admin.RealName = plainName(line.Option("--real-name").value_or(""), "a real name");
    // The sole person gets kStrongestAccess, so the new table has someone who can administer it
    // from the start.
    admin.Access = kStrongestAccess;
    admin.FromDirectory = directory;
    std::optional<std::string> password;
    if (!directory)
        password = UserPasswordOption(line, "--admin-password");
    // An empty prefix goes to CreateSecuredUsersTable as it is. For the printed directory lines it
    // is replaced by DefaultRolePrefix of the table's name.
    const std::string prefix(line.Option(kRolePrefix).value_or(""));

    return OnTables({&table}, [&] {
        SignIn(table);
        // Before any password is typed for it.
        ExpectNewTable(table, line.operands[0]);
        if (!directory) {
            admin.Password =
                password ? *password
                         : AskUserPassword(line, "Password for " + admin.UserName + ": ",
                                           "password for " + admin.UserName);
            // The new table's policy is the default one until its
            // administrator sets another.
            ExpectPasswordTaken(line, TPasswordPolicy{}, admin.Password, admin.UserName,
                                admin.RealName);
        }
        // Creation comes after every check, so if ExpectNewTable or ExpectPasswordTaken throws,
        // nothing is created.
        CreateSecuredUsersTable(table.location.Location, table.location.TableName, prefix,
                                {admin}, table.location.Login);
        // The lines name the role DirectoryRoleName gives for the prefix in use: the one given, or
        // the table's default one.
        if (directory)
            printDirectoryLines(auth, DirectoryRoleName(prefix.empty()
                                                            ? DefaultRolePrefix(
                                                                  table.location.TableName)
                                                            : prefix),
                                line);
        return 0;
    });
}

// Drops a server-secured table and reports the persons whose roles went with it. For {"ann",
// "bob"} it prints "NAME: dropped, and the roles of its 2 persons removed: ann, bob"; with none it
// ends at "0 persons removed".
int RunServerDrop(Args args)
{
    const std::string usage = Usage("server drop");
    const CommandLine line = ParseCommandLine(args, {kTableOption});
    ExpectOperands(line, 1, usage);
    NamedTable table = serverTable(line, usage);
    return OnTables({&table}, [&] {
        SignIn(table);
        const std::vector<std::string> persons =
            DropSecuredTable(table.location.Location, table.location.TableName,
                             table.location.Login);
        std::string names;
        // Names are joined with ", ", each through Printable before it is shown.
        for (const std::string &person : persons)
            names += (names.empty() ? "" : ", ") + Printable(person);
        WriteLine(table.name + ": dropped, and the roles of its " + std::to_string(persons.size())
                  + (persons.size() == 1 ? " person" : " persons") + " removed"
                  + (names.empty() ? "" : ": " + names));
        return 0;
    });
}

// Changes how long the trail is kept and how many sessions each person may hold. An option left
// out gives 0 from countOption, and the printed line shows the settings ChangeSecuredSettings
// returns, not the options as given.
int RunServerSet(Args args)
{
    const std::string usage = Usage("server set");
    const CommandLine line =
        ParseCommandLine(args, {kTableOption, kTrailKeep, kConnectionLimit});
    ExpectOperands(line, 1, usage);
    NamedTable table = serverTable(line, usage);
    TSecuredSettings changes;
    // Days range from 1 to 36500 and sessions from 1 to 10000. A bad count throws before the
    // server is reached.
    changes.TrailKeepDays = countOption(line, kTrailKeep, 36500);
    changes.ConnectionLimit = countOption(line, kConnectionLimit, 10000);
    return OnTables({&table}, [&] {
        SignIn(table);
        const TSecuredSettings now = ChangeSecuredSettings(
            table.location.Location, table.location.TableName, changes, table.location.Login);
        WriteLine(table.name + ": the trail keeps " + std::to_string(now.TrailKeepDays)
                  + " days; each person may hold " + std::to_string(now.ConnectionLimit)
                  + " sessions at once");
        return 0;
    });
}

// Copies a users table into a new server-secured table, one person per row. All its checks run
// before CreateSecuredUsersTable, so a refused copy creates nothing: the destination is on a
// server, the source is undamaged and not server-secured, no refused cipher form is present, and
// someone is at kStrongestAccess.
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
        // A source whose server checks the passwords has none stored to read, so it is refused
        // rather than copied with every person lacking one.
        if (source.Table().HasFeature(TTableFeature::ServerChecksPasswords))
            throw std::runtime_error("'" + from.name
                                     + "' is server-secured already: its passwords are its"
                                       " server's, which no copy reads");
        const TUsersTable users = source.Users();
        // A cipher form in a table that holds only hashes was put there by
        // someone who could write it: carried over, it would log him in.
        const bool cipherRefused = users.CipherFormsRefused();
        std::vector<TServerPerson> persons;
        std::vector<std::string> unusable, carried;
        bool administered = false;
        // Rows are walked through the user-name index, so persons and the printed name lists
        // follow that order.
        t.SetIndexFieldNames(UsersIndex::ByUserName);
        for (t.First(); !t.Eof(); t.Next()) {
            const TUserRow row = users.CurrentUser();
            const std::string stored = t.FieldByName(UsersField::Password).AsString();
            TServerPerson person;
            person.UserName = row.UserName;
            person.RealName = row.RealName;
            person.UserId = row.UserId;
            person.Access = row.Access;
            // A stored value that is neither empty nor a hash is a cipher form. In a table that
            // refuses those forms, it stops the whole copy before anything is created.
            if (!stored.empty() && !IsPasswordHash(stored) && cipherRefused)
                throw std::runtime_error(
                    "'" + from.name + "' is damaged: the password of '" + Printable(row.UserName)
                    + "' is in the legacy cipher form in a table that holds only hashes (gatehold"
                      " check names the damage); it is not copied");
            // The legacy cipher has no key, so its form gives the password
            // back, to anyone who ever held a copy of the table: it comes
            // along only when asked for, and its person must change it before
            // he has his level. A hash gives nothing, and its person has none
            // until one is set.
            if (!IsPasswordHash(stored) && line.Flag(kCarryLegacy)) {
                // MustChangePassword is set only when a password came back. A form that decrypts
                // to nothing lands among the unusable persons without that mark.
                person.Password = DecryptPassword(stored);
                person.MustChangePassword = !person.Password.empty();
            }
            // Each person lands in exactly one list. Only a carried cipher form yields a password,
            // so every hashed row, and any cipher form left behind without the flag, counts as
            // unusable.
            if (person.Password.empty())
                unusable.push_back(Printable(person.UserName));
            else
                carried.push_back(Printable(person.UserName));
            administered = administered || person.Access == kStrongestAccess;
            persons.push_back(std::move(person));
        }
        // The check comes after the whole walk, so one person at kStrongestAccess anywhere in the
        // table suffices.
        if (!administered)
            throw std::runtime_error("'" + from.name
                                     + "' has no user at level 0: nobody could administer the"
                                       " server-secured table; give one level 0 first");
        CreateSecuredUsersTable(to.location.Location, to.location.TableName, prefix, persons,
                                to.location.Login);
        const std::size_t copied = persons.size();
        WriteLine(std::to_string(copied) + (copied == 1 ? " user" : " users") + " copied from "
                  + from.name + " to " + to.name + ", each a person of the server");
        if (!carried.empty()) {
            std::string names;
            for (const std::string &name : carried)
                names += (names.empty() ? "" : ", ") + name;
            const std::string warning =
                "gatehold: warning: the legacy cipher has no key: anyone holding an old copy of '"
                + from.name + "' knows these passwords; each of these persons is at level 10"
                " until he changes his own: " + names + "\n";
            std::fwrite(warning.data(), 1, warning.size(), stderr);
        }
        if (!unusable.empty()) {
            std::string names;
            for (const std::string &name : unusable)
                names += (names.empty() ? "" : ", ") + name;
            // Hashed rows always end up here, since the loop never sets a password from a hash.
            // These persons cannot log in until one is set.
            WriteLine("made without a usable password; set one with `gatehold users passwd`: "
                      + names);
        }
        return 0;
    });
}

} // namespace gatehold::tool
