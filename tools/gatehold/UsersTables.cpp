// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "UsersTables.h"

#include "Passwords.h"
#include "ServerUris.h"

#include <DBErrors.h>
#include <KerberosTicket.h>
#include <PasswordCipher.h>
#include <ServerUri.h>
#include <TableFile.h>

#include <cstdlib>
#include <filesystem>
#include <map>

namespace gatehold::tool {

namespace {

namespace fs = std::filesystem;

fs::path directoryOf(const std::string &fileName)
{
    const fs::path parent = fs::path(fileName).parent_path();
    return parent.empty() ? fs::path(".") : parent;
}

// The secret of `option` read from the file its twin names; read once, as
// standard input gives each line only once.
std::optional<std::string> passwordFromFile(const CommandLine &line, std::string_view option)
{
    const std::string twin = std::string(option) + std::string(kFileSuffix);
    const auto file = line.Option(twin);
    if (!file)
        return std::nullopt;
    if (line.Option(option))
        throw UsageError("give " + std::string(option) + " or " + twin + ", not both");
    static std::map<std::string, std::string> read;
    if (const auto known = read.find(twin); known != read.end())
        return known->second;
    static bool stdinTaken = false;
    if (*file == "-") {
        if (stdinTaken)
            throw UsageError("only one option can read its password from standard input ('-')");
        stdinTaken = true;
    }
    return read[twin] = ReadPasswordFile(twin, *file);
}

std::optional<std::string> passwordOption(const CommandLine &line, std::string_view option)
{
    if (auto fromFile = passwordFromFile(line, option))
        return fromFile;
    const auto value = line.Option(option);
    if (!value)
        return std::nullopt;
    if (value->size() > kMaxPasswordBytes)
        throw UsageError(std::string(option) + ": a password is at most "
                         + std::to_string(kMaxPasswordBytes) + " bytes");
    return std::string(*value);
}

// An empty password lets in whoever knows the user's name: only on purpose.
std::string emptyRefused(std::string_view what)
{
    return std::string(what) + ": an empty password is refused without " + std::string(kAllowEmpty);
}

} // namespace

NamedTable TableOf(const CommandLine &line)
{
    return TableNamed(line.operands[0], line.Option(kTableOption), kTableOption);
}

std::optional<std::string> UserPasswordOption(const CommandLine &line, std::string_view option)
{
    std::optional<std::string> password = passwordOption(line, option);
    const std::string twin = std::string(option) + std::string(kFileSuffix);
    if (password && password->empty() && !line.Flag(kAllowEmpty))
        throw UsageError(emptyRefused(line.Option(twin) ? std::string_view(twin) : option));
    return password;
}

std::string AskUserPassword(const CommandLine &line, const std::string &prompt,
                            std::string_view what)
{
    return AskPassword(prompt, true, line.Flag(kAllowEmpty) ? "" : emptyRefused(what));
}

void ExpectPasswordTaken(const CommandLine &line, const TPasswordPolicy &policy,
                         const std::string &password, const std::string &userName,
                         const std::string &realName)
{
    if (password.empty() && line.Flag(kAllowEmpty))
        return;
    const TPasswordProblem problem = CheckPassword(policy, password, userName, realName);
    if (problem != TPasswordProblem::None)
        throw std::runtime_error("the password for " + Printable(userName)
                                 + " is refused by the table's password policy ("
                                 + policy.Text() + "): " + PasswordProblemText(problem, policy));
}

std::optional<TPasswordPolicy> PasswordPolicyOption(const CommandLine &line)
{
    const auto given = line.Option("--password-policy");
    if (!given)
        return std::nullopt;
    std::string problem;
    if (const auto policy = TPasswordPolicy::Parse(*given, problem))
        return policy;
    throw UsageError("--password-policy '" + std::string(*given)
                     + "' is not min=N,max=M,age=D,warn=W (N from "
                     + std::to_string(kLeastMinPasswordLength) + ", M from "
                     + std::to_string(kLeastMaxPasswordLength) + " to "
                     + std::to_string(kMostMaxPasswordLength) + " and not below N, D days up to "
                     + std::to_string(kMostPasswordAgeDays) + " with 0 for no expiry, W days"
                     " up to D; each may be left out) nor default: " + problem);
}

std::optional<std::string> GivenTablePassword(const CommandLine &line)
{
    const auto variable = line.Option("--table-password-env");
    const bool fromFile = line.Option("--table-password-file").has_value();
    if (variable && (fromFile || line.Option("--table-password")))
        throw UsageError(std::string("give ")
                         + (fromFile ? "--table-password-file" : "--table-password")
                         + " or --table-password-env, not both");
    const auto text = passwordOption(line, "--table-password");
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

std::optional<std::string> TablePasswordFor(const NamedTable &table, const CommandLine &line)
{
    std::optional<std::string> tablePassword = GivenTablePassword(line);
    if (!tablePassword && IsTableProtected(table.location))
        tablePassword = AskPassword("Table password for " + table.name + ": ", false);
    return tablePassword;
}

unsigned FileModeOption(const CommandLine &line, const NamedTable &table)
{
    const auto given = line.Option(kModeOption);
    if (!given)
        return kTableFileMode;
    if (table.onServer)
        throw UsageError(std::string(kModeOption) + " is for a table file; '" + table.name
                         + "' is on a server, which says itself who may use it");
    return ParseFileMode(*given);
}

const NamedTable &Permitted(const NamedTable &table, FileUse use)
{
    if (!table.onServer)
        CheckPermissions(table.name, use);
    return table;
}

void SignIn(NamedTable &table)
{
    if (!table.onServer)
        return;
    const std::string &uri = table.location.Location;
    // Whoever holds a Kerberos ticket is the person it names, as he is at
    // his desktop: libpq then presents it where the server asks for one.
    if (ServerUriUser(uri).empty() && [] {
            const char *named = std::getenv("PGUSER");
            return !named || !*named;
        }()
        && table.location.Login.User.empty())
        if (const std::optional<TKerberosTicket> ticket = KerberosTicket())
            table.location.Login.User = ticket->Name;
    try {
        IsTableProtected(table.location);
        return;
    } catch (const EDBEngineError &e) {
        // A server that cannot be reached, or that refused the connection
        // after the password (too many connections, no such database, a role
        // that may not log in), is said at once: the command would only wait
        // for the same answer again. What concerns the table (not there, not
        // a users table) is the command's to say.
        if (e.ErrorCode() == TDBErrorCode::IOError
            || e.ErrorCode() == TDBErrorCode::ConnectionRefused)
            throw;
        if (e.ErrorCode() != TDBErrorCode::LoginRefused)
            return;
        // A password that the URI holds, or a user that libpq chose, was
        // refused as it stands: asking again would not change it.
        if (!ServerUriPasswords(uri).empty()
            || (ServerUriUser(uri).empty() && table.location.Login.User.empty()))
            throw;
    } catch (const Exception &) {
        return;
    }
    // It goes to the server beside the URI, never inside it.
    const std::string user =
        table.location.Login.User.empty() ? ServerUriUser(uri) : table.location.Login.User;
    table.location.Login = {user, AskPassword("Server password for " + Printable(user) + ": ", false)};
    NotePassword(table.location.Login.Password);
}

const NamedTable &Ready(NamedTable &table, FileUse use)
{
    Permitted(table, use);
    SignIn(table);
    return table;
}

void ExpectSound(const NamedTable &table)
{
    std::vector<std::string> problems;
    try {
        problems = CheckTable(table.location, UsersTableDef());
    } catch (const Exception &) {
        // Not there, not a table, no server: the command's own open says so.
        return;
    }
    // A damaged row ("row 3: ...") is the table's to mend: users list shows
    // it flagged, and users delete or access mends it.
    std::erase_if(problems, [](const std::string &problem) { return problem.starts_with("row "); });
    if (!problems.empty())
        throw std::runtime_error("'" + table.name + "' is damaged: " + problems.front()
                                 + (problems.size() > 1 ? " (and more: see gatehold check)"
                                                        : " (see gatehold check)"));
}

void ExpectNewTable(const NamedTable &table, std::string_view given)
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

std::optional<std::string> ReadyToCopy(NamedTable &from, NamedTable &to, std::string_view toGiven,
                                       std::optional<std::string> given,
                                       const std::function<void()> &beforeAsking)
{
    Permitted(from, FileUse::Read);
    SignIn(from);
    SignIn(to);
    // Both tables are looked at before a password is asked.
    const bool isProtected = IsTableProtected(from.location);
    ExpectNewTable(to, toGiven);
    if (beforeAsking)
        beforeAsking();
    if (!given && isProtected)
        given = AskPassword("Table password for " + from.name + ": ", false);
    return given;
}

} // namespace gatehold::tool
