// create, users and check: making and looking after a users table.

#include "Commands.h"
#include "Passwords.h"

#include <DBErrors.h>
#include <Database.h>
#include <Gatehold.h>
#include <Session.h>
#include <Table.h>
#include <TableFile.h>

#include <charconv>
#include <filesystem>
#include <optional>

namespace gatehold::tool {

namespace {

namespace fs = std::filesystem;

constexpr int kNoAccess = 10;

// The file the component would open for FILE: one without an extension has
// the driver's ".db". Naming it the same way everywhere keeps `create` and
// the other commands on one file.
std::string tableFileName(std::string_view given)
{
    const fs::path path(given);
    const fs::path name = path.filename();
    if (name.empty() || name == "." || name == "..")
        throw UsageError("'" + std::string(given) + "' does not name a file");
    return TableFileName(path.parent_path().string(), name.string());
}

fs::path directoryOf(const std::string &fileName)
{
    const fs::path parent = fs::path(fileName).parent_path();
    return parent.empty() ? fs::path(".") : parent;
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

// Names and real names are printed one row to a line and tab-separated, so
// they must not hold line breaks or tabs.
std::string plainText(std::string_view text, std::string_view what)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            throw UsageError(std::string(what) + " may not contain control characters");
    return std::string(text);
}

// Rows written by other means may still hold them; they show as \xNN.
std::string printable(const std::string &text)
{
    std::string shown;
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            shown += "\\x" + ToHex(std::string_view(&c, 1));
        else
            shown += c;
    }
    return shown;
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

// One AddPassword undone by one RemovePassword, whatever happens in between.
class SessionPassword {
public:
    SessionPassword() = default;
    ~SessionPassword()
    {
        if (password_)
            Session->RemovePassword(*password_);
    }
    SessionPassword(const SessionPassword &) = delete;
    SessionPassword &operator=(const SessionPassword &) = delete;

    void Add(std::string password)
    {
        Session->AddPassword(password);
        password_ = std::move(password);
    }

private:
    std::optional<std::string> password_;
};

// A users table opened the way the component opens it: through a database
// whose directory holds the file, with the enciphered table password in the
// session.
class UsersTable {
public:
    UsersTable(const std::string &fileName, std::optional<std::string> tablePassword)
        : fileName_(fileName)
    {
        if (!tablePassword && IsTableProtected(fileName)) {
            if (!StdinIsTerminal())
                throw std::runtime_error(fileName + " is protected: give --table-password");
            tablePassword = AskPassword("Table password for " + fileName + ": ", false);
        }
        if (tablePassword)
            password_.Add(EncryptPassword(*tablePassword));

        const std::string databaseName = "gatehold-tool";
        database_.SetDatabaseName(databaseName);
        database_.SetDriverName("STANDARD");
        database_.Params().Add("PATH=" + directoryOf(fileName).string());
        database_.Open();
        table_.SetDatabaseName(databaseName);
        table_.SetTableName(fs::path(fileName).filename().string());
        table_.SetIndexFieldNames("User Name");
        table_.SetFieldDefs(UsersTableDef().Fields);
        table_.Open();
    }

    TTable &Table() noexcept { return table_; }

    // Makes the user's row current.
    void FindUser(std::string_view name)
    {
        if (!table_.FindKey(std::string(name)))
            throw std::runtime_error("no user '" + std::string(name) + "' in " + fileName_);
    }

    void SetPassword(const std::string &password)
    {
        table_.FieldByName("Password").SetAsString(EncryptPassword(password));
    }

private:
    std::string fileName_;
    // Declared in this order so that the table closes first.
    SessionPassword password_;
    TDatabase database_;
    TTable table_;
};

constexpr std::string_view kTablePasswordHelp =
    "  --table-password TEXT  the password of a protected table (asked on a\n"
    "                         terminal when not given)";

int list(Args args)
{
    const CommandLine line = ParseCommandLine(args, {"--table-password"});
    ExpectOperands(line, 1, "users list FILE");
    UsersTable users(tableFileName(line.operands[0]), passwordOption(line, "--table-password"));
    TTable &t = users.Table();
    for (t.First(); !t.Eof(); t.Next())
        WriteLine(t.FieldByName("UserId").AsString() + '\t' + t.FieldByName("Access").AsString()
                  + '\t' + printable(t.FieldByName("User Name").AsString()) + '\t'
                  + printable(t.FieldByName("Real Name").AsString()));
    return 0;
}

int add(Args args)
{
    const CommandLine line = ParseCommandLine(
        args, {"--real-name", "--access", "--password", "--table-password"});
    ExpectOperands(line, 2, "users add FILE NAME");
    const std::string name = plainText(line.operands[1], "a user name");
    if (name.empty())
        throw UsageError("a user name cannot be empty");
    const std::string realName = plainText(line.Option("--real-name").value_or(""), "a real name");
    const auto access = line.Option("--access");
    const int level = access ? accessLevel(*access) : kNoAccess;
    std::optional<std::string> password = passwordOption(line, "--password");

    const std::string fileName = tableFileName(line.operands[0]);
    UsersTable users(fileName, passwordOption(line, "--table-password"));
    TTable &t = users.Table();
    // Asked before the password, so that nobody types one for nothing.
    if (t.FindKey(name))
        throw std::runtime_error("user '" + name + "' already exists in " + fileName);
    if (!password)
        password = AskPassword("Password for " + name + ": ", true);
    t.Insert();
    t.FieldByName("User Name").SetAsString(name);
    t.FieldByName("Real Name").SetAsString(realName);
    t.FieldByName("Access").SetAsInteger(level);
    users.SetPassword(*password);
    t.Post();
    return 0;
}

int passwd(Args args)
{
    const CommandLine line = ParseCommandLine(args, {"--password", "--table-password"});
    ExpectOperands(line, 2, "users passwd FILE NAME");
    std::optional<std::string> password = passwordOption(line, "--password");
    UsersTable users(tableFileName(line.operands[0]), passwordOption(line, "--table-password"));
    users.FindUser(line.operands[1]);
    if (!password)
        password = AskPassword("New password for " + std::string(line.operands[1]) + ": ", true);
    users.Table().Edit();
    users.SetPassword(*password);
    users.Table().Post();
    return 0;
}

int access(Args args)
{
    const CommandLine line = ParseCommandLine(args, {"--table-password"});
    ExpectOperands(line, 3, "users access FILE NAME LEVEL");
    const int level = accessLevel(line.operands[2]);
    UsersTable users(tableFileName(line.operands[0]), passwordOption(line, "--table-password"));
    users.FindUser(line.operands[1]);
    users.Table().Edit();
    users.Table().FieldByName("Access").SetAsInteger(level);
    users.Table().Post();
    return 0;
}

int remove(Args args)
{
    const CommandLine line = ParseCommandLine(args, {"--table-password"});
    ExpectOperands(line, 2, "users delete FILE NAME");
    UsersTable users(tableFileName(line.operands[0]), passwordOption(line, "--table-password"));
    users.FindUser(line.operands[1]);
    users.Table().Delete();
    return 0;
}

} // namespace

const std::vector<Command> &UsersCommands()
{
    static const std::string tablePasswordOnly = "Options:\n" + std::string(kTablePasswordHelp);
    static const std::string addOptions =
        "Options:\n"
        "  --real-name TEXT       the user's full name (empty)\n"
        "  --access N             access level, 0 (strongest) to 10 (no access; the default)\n"
        "  --password TEXT        the user's password (asked when not given)\n"
        + std::string(kTablePasswordHelp);
    static const std::string passwdOptions =
        "Options:\n"
        "  --password TEXT        the new password (asked when not given)\n"
        + std::string(kTablePasswordHelp);
    static const std::vector<Command> commands = {
        {"list", "FILE [--table-password TEXT]",
         "print each user as UserId, Access, User Name and Real Name, tab-separated, "
         "in name order",
         list, tablePasswordOnly},
        {"add", "FILE NAME [--real-name TEXT] [--access N] [--password TEXT] "
                "[--table-password TEXT]",
         "add the user NAME", add, addOptions},
        {"passwd", "FILE NAME [--password TEXT] [--table-password TEXT]",
         "change the password of the user NAME", passwd, passwdOptions},
        {"access", "FILE NAME LEVEL [--table-password TEXT]",
         "set the access level of the user NAME: 0 (strongest) to 10 (no access)", access,
         tablePasswordOnly},
        {"delete", "FILE NAME [--table-password TEXT]", "delete the user NAME", remove,
         tablePasswordOnly},
    };
    return commands;
}

int RunCreate(Args args)
{
    const CommandLine line =
        ParseCommandLine(args, {"--table-password", "--master-password", "--kdf"});
    ExpectOperands(line, 1, "create FILE");
    const std::string fileName = tableFileName(line.operands[0]);
    const TKdfLimit kdf = kdfLimit(line.Option("--kdf").value_or("interactive"));
    const std::optional<std::string> tablePassword = passwordOption(line, "--table-password");
    if (tablePassword && tablePassword->empty())
        throw UsageError("--table-password: an empty password protects nothing");
    std::optional<std::string> masterPassword = passwordOption(line, "--master-password");

    // Found out before the password is asked, so that nobody types one for
    // nothing; CreateTable still refuses a file that appears meanwhile.
    const std::string exists = fileName + " already exists; it is left as it is";
    std::error_code error;
    if (fs::exists(fs::symlink_status(fileName, error)))
        throw std::runtime_error(exists);
    if (!fs::is_directory(directoryOf(fileName), error))
        throw std::runtime_error("no directory " + directoryOf(fileName).string() + " for "
                                 + fileName);
    if (!masterPassword)
        masterPassword = AskPassword("Password for master: ", true);

    try {
        CreateTable(fileName, UsersTableDef(),
                    tablePassword ? std::optional(EncryptPassword(*tablePassword)) : std::nullopt,
                    kdf);
    } catch (const EDBEngineError &e) {
        if (e.ErrorCode() == TDBErrorCode::TableExists)
            throw std::runtime_error(exists);
        throw;
    }
    try {
        UsersTable users(fileName, tablePassword);
        TTable &t = users.Table();
        t.Insert();
        t.FieldByName("User Name").SetAsString("master");
        t.FieldByName("Real Name").SetAsString("Master");
        t.FieldByName("Access").SetAsInteger(0);
        users.SetPassword(*masterPassword);
        t.Post();
    } catch (...) {
        // The file is ours, and a users table nobody can log in to is no use.
        fs::remove(fileName + "-journal", error);
        fs::remove(fileName, error);
        throw;
    }
    return 0;
}

int RunCheck(Args args)
{
    const CommandLine line = ParseCommandLine(args, {});
    ExpectOperands(line, 1, "check FILE");
    const std::string fileName = tableFileName(line.operands[0]);
    const std::vector<std::string> problems = CheckTable(fileName, UsersTableDef());
    for (const std::string &problem : problems)
        WriteLine(fileName + ": " + problem);
    if (!problems.empty())
        return 1;
    WriteLine(fileName + (IsTableProtected(fileName) ? ": ok, protected by a table password"
                                                      : ": ok, not protected"));
    return 0;
}

} // namespace gatehold::tool
