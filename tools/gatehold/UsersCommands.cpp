// create, users, check and copy: making and looking after a users table, in
// a file or on a server.

#include "Commands.h"
#include "Passwords.h"
#include "TableFiles.h"

#include <AuditTrail.h>
#include <DBErrors.h>
#include <PasswordCipher.h>
#include <SessionPassword.h>
#include <Table.h>
#include <TableFile.h>
#include <UsersTable.h>
#include <UsersTableFile.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace gatehold::tool {

namespace {

namespace fs = std::filesystem;

fs::path directoryOf(const std::string &fileName)
{
    const fs::path parent = fs::path(fileName).parent_path();
    return parent.empty() ? fs::path(".") : parent;
}

constexpr std::string_view kTableOption = "--table";

// The table that the command's first operand names.
NamedTable tableOf(const CommandLine &line)
{
    return TableNamed(line.operands[0], line.Option(kTableOption), kTableOption);
}

std::optional<std::string> passwordOption(const CommandLine &line, std::string_view option)
{
    const auto value = line.Option(option);
    if (!value)
        return std::nullopt;
    if (value->size() > kMaxPasswordBytes)
        throw UsageError(std::string(option) + ": a password is at most "
                         + std::to_string(kMaxPasswordBytes) + " bytes");
    return std::string(*value);
}

constexpr std::string_view kAllowEmpty = "--allow-empty-password";

// An empty password lets in whoever knows the user's name: only on purpose.
std::string emptyRefused(std::string_view what)
{
    return std::string(what) + ": an empty password is refused without " + std::string(kAllowEmpty);
}

// A user's password given as `option`.
std::optional<std::string> userPasswordOption(const CommandLine &line, std::string_view option)
{
    std::optional<std::string> password = passwordOption(line, option);
    if (password && password->empty() && !line.Flag(kAllowEmpty))
        throw UsageError(emptyRefused(option));
    return password;
}

// A user's password not given: asked on the terminal or read.
std::string askUserPassword(const CommandLine &line, const std::string &prompt, std::string_view what)
{
    return AskPassword(prompt, true, line.Flag(kAllowEmpty) ? "" : emptyRefused(what));
}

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

TKdfLimit kdfLimit(std::string_view text)
{
    if (text == "min")
        return TKdfLimit::Min;
    if (text == "interactive")
        return TKdfLimit::Interactive;
    if (text == "moderate")
        return TKdfLimit::Moderate;
    throw UsageError("unknown --kdf '" + std::string(text) + "' (min, interactive or moderate)");
}

// The table password that the command line gives: the text of
// --table-password, or the value of the variable that --table-password-env
// names, so that a script need not put it where other users of the machine
// can read it. None when neither is there: the caller asks for it.
std::optional<std::string> givenTablePassword(const CommandLine &line)
{
    const auto text = passwordOption(line, "--table-password");
    const auto variable = line.Option("--table-password-env");
    if (text && variable)
        throw UsageError("give --table-password or --table-password-env, not both");
    if (!variable)
        return text;
    const std::string name(*variable);
    const char *value = std::getenv(name.c_str());
    if (name.empty() || name.find('=') != std::string::npos || !value)
        throw std::runtime_error("--table-password-env: the environment variable '" + name
                                 + "' is not set");
    if (std::string_view(value).size() > kMaxPasswordBytes)
        throw std::runtime_error("--table-password-env: a password is at most "
                                 + std::to_string(kMaxPasswordBytes) + " bytes");
    return std::string(value);
}

} // namespace

std::optional<std::string> TablePasswordFor(const NamedTable &table, const CommandLine &line)
{
    std::optional<std::string> tablePassword = givenTablePassword(line);
    if (!tablePassword && IsTableProtected(table.location))
        tablePassword = AskPassword("Table password for " + table.name + ": ", false);
    return tablePassword;
}

namespace {

// Permissions are a file's; a server says itself what it allows.
const NamedTable &permitted(const NamedTable &table, FileUse use)
{
    if (!table.onServer)
        CheckPermissions(table.name, use);
    return table;
}

// A users table opened the way the component opens it.
class UsersFile {
public:
    // The permissions are checked first (table_ comes before file_), so
    // that nobody types a password for a file that cannot be used.
    UsersFile(const NamedTable &table, const CommandLine &line, FileUse use)
        : table_(permitted(table, use)), file_(table.location, TablePasswordFor(table, line))
    {
    }

    TTable &Table() const noexcept { return file_.Table(); }
    TUsersTable Users() const noexcept { return file_.Users(); }
    const std::string &Name() const noexcept { return table_.name; }

    // Makes the user's row current.
    void FindUser(std::string_view name) const
    {
        if (!Users().FindUser(std::string(name)))
            throw std::runtime_error("no user '" + std::string(name) + "' in '" + table_.name
                                     + "'");
    }

private:
    const NamedTable &table_;
    TUsersTableFile file_;
    TUsersAudit audit_{file_.Table()}; // the changes made here go on the record
};

// Whether a table is there, found out before any password is asked, so that
// nobody types one for nothing: the creation still refuses a table that
// appears meanwhile. A file that is a directory is refused, since a table
// inside it was more likely meant than DIR.db beside it; on a server,
// something of that name that is not a users table counts as there.
void expectNewTable(const NamedTable &table, std::string_view given)
{
    const std::string exists = "'" + table.name + "' already exists; it is left as it is";
    if (table.onServer) {
        try {
            IsTableProtected(table.location);
        } catch (const EDBEngineError &e) {
            if (e.ErrorCode() == TDBErrorCode::TableNotFound)
                return;
            if (e.ErrorCode() != TDBErrorCode::NotATable)
                throw;
        }
        throw std::runtime_error(exists);
    }
    const std::string &fileName = table.name;
    std::error_code error;
    if (const std::string named(given); fs::is_directory(named, error))
        throw std::runtime_error("'" + named + "' is a directory; name the table file, as in '"
                                 + (fs::path(named) / "users.db").string() + "'"
                                 + (named == fileName ? "" : " or '" + fileName + "'"));
    if (fs::exists(fs::symlink_status(fileName, error)))
        throw std::runtime_error(exists);
    CheckPermissions(fileName, FileUse::Create);
    if (!fs::is_directory(directoryOf(fileName), error))
        throw std::runtime_error("no directory '" + directoryOf(fileName).string() + "' for '"
                                 + fileName + "'");
}

constexpr std::string_view kTablePasswordHelp =
    "  --table-password TEXT  the password of a protected table (asked on a\n"
    "                         terminal, or read as the first line of standard\n"
    "                         input, when not given)\n"
    "  --table-password-env NAME\n"
    "                         take the table password from the environment\n"
    "                         variable NAME";

constexpr std::string_view kAllowEmptyHelp =
    "  --allow-empty-password accept an empty password, given or read (refused\n"
    "                         otherwise: it lets in whoever knows the user name)\n";

int list(Args args)
{
    const CommandLine line =
        ParseCommandLine(args, {kTableOption, "--table-password", "--table-password-env"});
    ExpectOperands(line, 1, "users list FILE|URI");
    const NamedTable table = tableOf(line);
    return OnTables({&table}, [&] {
        const UsersFile users(table, line, FileUse::Read);
        TTable &t = users.Table();
        int damaged = 0;
        for (t.First(); !t.Eof(); t.Next()) {
            // Printed as it reads, an empty field as nothing, then flagged.
            WriteLine(t.FieldByName(UsersField::UserId).AsString() + '\t'
                      + t.FieldByName(UsersField::Access).AsString() + '\t'
                      + Printable(t.FieldByName(UsersField::UserName).AsString()) + '\t'
                      + Printable(t.FieldByName(UsersField::RealName).AsString()));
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
    const std::optional<std::string> password = userPasswordOption(line, "--password");

    const NamedTable table = tableOf(line);
    return OnTables({&table}, [&] {
        const UsersFile users(table, line, FileUse::Change);
        // Asked before the password, so that nobody types one for nothing.
        if (users.Users().FindUser(user.UserName))
            throw std::runtime_error("user '" + user.UserName + "' already exists in '"
                                     + table.name + "'");
        user.Password = password ? *password
                                 : askUserPassword(line, "Password for " + user.UserName + ": ",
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
    std::optional<std::string> password = userPasswordOption(line, "--password");
    const NamedTable table = tableOf(line);
    return OnTables({&table}, [&] {
        const std::string name(line.operands[1]);
        const UsersFile users(table, line, FileUse::Change);
        users.FindUser(name);
        if (!password)
            password = askUserPassword(line, "New password for " + name + ": ",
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
    const NamedTable table = tableOf(line);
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
    const NamedTable table = tableOf(line);
    return OnTables({&table}, [&] {
        const UsersFile users(table, line, FileUse::Change);
        findUserLeavingLevelZero(users, line.operands[1], line, "deletes him");
        users.Table().Delete();
        return 0;
    });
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
        "  --password TEXT        the user's password (asked when not given)\n"
        + std::string(kAllowEmptyHelp) + std::string(kTablePasswordHelp) + tableHelp;
    static const std::string passwdOptions =
        "Options:\n"
        "  --password TEXT        the new password (asked when not given)\n"
        + std::string(kAllowEmptyHelp) + std::string(kTablePasswordHelp) + tableHelp;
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
    };
    return commands;
}

int RunCreate(Args args)
{
    const CommandLine line = ParseCommandLine(
        args,
        {kTableOption, "--table-password", "--table-password-env", "--master-password", "--kdf",
         "--lockout", "--audit"},
        {kAllowEmpty, "--legacy-cipher"});
    ExpectOperands(line, 1, "create FILE|URI");
    const NamedTable table = tableOf(line);
    const TKdfLimit kdf = kdfLimit(line.Option("--kdf").value_or("interactive"));
    std::optional<std::string> tablePassword = givenTablePassword(line);
    if (tablePassword && tablePassword->empty())
        throw UsageError("an empty table password protects nothing");
    std::optional<std::string> masterPassword = userPasswordOption(line, "--master-password");
    const std::map<std::string, std::string> settings = NewTableSettings(line);

    return OnTables({&table}, [&] {
        expectNewTable(table, line.operands[0]);
        // The component opens only a table with a password, so one is asked
        // for as the master password is; --allow-empty-password is for
        // users' passwords only.
        if (!tablePassword)
            tablePassword = AskPassword("Table password for " + table.name + ": ", true,
                                        "an empty table password protects nothing");
        if (!masterPassword)
            masterPassword = askUserPassword(line, "Password for master: ", "password for master");
        try {
            // The users' hashes cost what the table password's verifier does.
            const TPasswordStorage storage =
                line.Flag("--legacy-cipher") ? kLegacyCipher : TPasswordStorage{true, kdf};
            CreateUsersTable(table.location, tablePassword,
                             {{"master", "Master", *masterPassword, kStrongestAccess}}, kdf,
                             storage, settings);
        } catch (const EDBEngineError &e) {
            if (e.ErrorCode() == TDBErrorCode::TableExists)
                throw std::runtime_error("'" + table.name
                                         + "' already exists; it is left as it is");
            throw;
        }
        return 0;
    });
}

// How the table stores passwords, and how many rows are still enciphered:
// "FILE: passwords hashed (interactive); 2 users still in the legacy cipher
// form, which moves over at their next login or password change".
std::string storageReport(const TUsersTable &users, const std::string &name)
{
    const TPasswordStorage storage = users.Storage();
    const long long legacy = users.LegacyRowCount();
    const std::string count = std::to_string(legacy) + (legacy == 1 ? " user" : " users");
    if (!storage.Hashed)
        return name + ": passwords in the legacy cipher form, which anyone who reads"
                              " the table can turn back into the passwords (" + count
               + "); gatehold upgrade switches the table to hashes";
    return name + ": passwords hashed (" + std::string(KdfLimitName(storage.Cost)) + "); "
           + count + " still in the legacy cipher form"
           + (legacy ? ", moving over at their next login or password change" : "");
}

int RunCheck(Args args)
{
    const CommandLine line =
        ParseCommandLine(args, {kTableOption, "--table-password", "--table-password-env"});
    ExpectOperands(line, 1, "check FILE|URI");
    const NamedTable table = tableOf(line);
    permitted(table, FileUse::Read);
    // The structure needs no password; the passwords' forms are in rows
    // that open only with it, so they are counted only when it is given.
    const std::optional<std::string> tablePassword = givenTablePassword(line);
    return OnTables({&table}, [&] {
        const std::vector<std::string> problems = CheckTable(table.location, UsersTableDef());
        for (const std::string &problem : problems)
            WriteLine(table.name + ": " + problem);
        if (!problems.empty())
            return 1;
        if (!IsTableProtected(table.location)) {
            WriteLine(table.name
                      + ": not protected by a table password: any program opens it, and so does"
                        " the component with any TablePassword");
            return 1;
        }
        WriteLine(table.name + ": ok, protected by a table password");
        if (tablePassword) {
            const TUsersTableFile opened(table.location, tablePassword);
            WriteLine(storageReport(opened.Users(), table.name));
        }
        return 0;
    });
}

int RunUpgrade(Args args)
{
    const CommandLine line = ParseCommandLine(
        args, {kTableOption, "--table-password", "--table-password-env", "--kdf"});
    ExpectOperands(line, 1, "upgrade FILE|URI");
    const TKdfLimit cost = kdfLimit(line.Option("--kdf").value_or("interactive"));
    const NamedTable table = tableOf(line);
    return OnTables({&table}, [&] {
        const UsersFile users(table, line, FileUse::Change);
        const TPasswordStorage was = users.Users().Storage();
        const TPasswordStorage now{true, cost};
        if (was != now) {
            users.Users().SetStorage(now);
            TAuditTrail(users.Users().Table())
                .Write(AuditEvent::SettingsChanged, "",
                       "passwords hashed (" + std::string(KdfLimitName(cost)) + ")");
        }
        const long long legacy = users.Users().LegacyRowCount();
        WriteLine(table.name + ": passwords " + (was == now ? "were already" : "are now")
                  + " hashed (" + std::string(KdfLimitName(cost)) + "); " + std::to_string(legacy)
                  + (legacy == 1 ? " user" : " users")
                  + " still in the legacy cipher form"
                  + (legacy ? ", moving over at their next login or password change" : ""));
        return 0;
    });
}

int RunCopy(Args args)
{
    const CommandLine line =
        ParseCommandLine(args, {"--from-table", "--to-table", "--table-password",
                                "--table-password-env"});
    ExpectOperands(line, 2, "copy SOURCE DEST");
    const NamedTable from =
        TableNamed(line.operands[0], line.Option("--from-table"), "--from-table");
    const NamedTable to = TableNamed(line.operands[1], line.Option("--to-table"), "--to-table");
    std::optional<std::string> tablePassword = givenTablePassword(line);
    return OnTables({&from, &to}, [&] {
        permitted(from, FileUse::Read);
        // Both tables are looked at before a password is asked.
        const bool isProtected = IsTableProtected(from.location);
        expectNewTable(to, line.operands[1]);
        if (!tablePassword && isProtected)
            tablePassword = AskPassword("Table password for " + from.name + ": ", false);
        // The source opens as the component opens it: with the enciphered
        // password in the session.
        TSessionPassword key;
        if (tablePassword)
            key.Set(EncipherPassword(*tablePassword));
        const long long copied = CopyTable(from.location, to.location, UsersTableDef());
        WriteLine(std::to_string(copied) + (copied == 1 ? " user" : " users") + " copied from "
                  + from.name + " to " + to.name);
        return 0;
    });
}

} // namespace gatehold::tool
