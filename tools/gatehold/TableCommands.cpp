// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// create, check, upgrade and copy: a users table as a whole, in a file or
// on a server.

#include "Commands.h"
#include "Passwords.h"
#include "UsersTables.h"

#include <AuditTrail.h>
#include <DBErrors.h>
#include <Lockout.h>
#include <PasswordCipher.h>
#include <SecuredUsersTable.h>
#include <SessionPassword.h>
#include <Table.h>
#include <TableFile.h>
#include <UsersTable.h>
#include <UsersTableFile.h>

#include <optional>

namespace gatehold::tool {

namespace {

// Lets a test suite make tables cheaply; shown in no help.
constexpr std::string_view kWeakKdf = "--test-only-weak-kdf";

// The cost that --kdf asks for. "min" makes every password of the table
// cheap to guess, so a real table never gets it by a slip of the keyboard.
TKdfLimit kdfLimit(const CommandLine &line)
{
    const std::string_view text = line.Option("--kdf").value_or("interactive");
    if (text == "min" && line.Flag(kWeakKdf))
        return TKdfLimit::Min;
    if (text == "min")
        throw UsageError("--kdf min is for tests only: it makes the passwords cheap to guess"
                         " (interactive or moderate)");
    if (text == "interactive")
        return TKdfLimit::Interactive;
    if (text == "moderate")
        return TKdfLimit::Moderate;
    throw UsageError("unknown --kdf '" + std::string(text) + "' (interactive or moderate)");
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
    const std::string hashed =
        name + ": passwords hashed (" + std::string(KdfLimitName(storage.Cost)) + "); ";
    if (legacy && users.CipherFormsRefused())
        return hashed + count + " with a password that is not a hash, refused at login";
    return hashed + count + " still in the legacy cipher form"
           + (legacy ? ", moving over at their next login or password change" : "");
}

// The password policy that new passwords must meet, and how long they last.
std::string policyReport(const TUsersTable &users, const std::string &name)
{
    const TPasswordPolicy policy = users.PasswordPolicy();
    std::string report = name + ": password policy " + policy.Text()
                         + (policy == TPasswordPolicy{} ? " (the default)" : "")
                         + " for new passwords: not little more than the user's names, nor a"
                           " common password";
    // Expiry is off unless asked for, and then says what it means.
    if (policy.MaxAgeDays > 0)
        report += "\n" + name + ": each password expires " + std::to_string(policy.MaxAgeDays)
                  + " days after it was set (counted from when expiry was turned on for older"
                    " ones), warned about "
                  + std::to_string(policy.WarnDays) + " days ahead";
    return report;
}

// What a table on a server that all seats open with one login allows them.
std::string sharedLoginWarning(const std::string &name)
{
    return name + ": warning: every seat that holds its shared server login can administer its"
                  " users: read and change every row, the settings and the trail (gatehold copy"
                  " --server-secured makes a table whose server enforces the levels)";
}

} // namespace

int RunCreate(Args args)
{
    const CommandLine line = ParseCommandLine(
        args,
        {kTableOption, "--table-password", "--table-password-env", "--master-password", "--kdf",
         "--lockout", "--audit", kModeOption},
        {kAllowEmpty, "--legacy-cipher", kSharedLogin, kWeakKdf});
    ExpectOperands(line, 1, Usage("create"));
    NamedTable table = TableOf(line);
    const TKdfLimit kdf = kdfLimit(line);
    const unsigned mode = FileModeOption(line, table);
    std::optional<std::string> tablePassword = GivenTablePassword(line);
    if (tablePassword && tablePassword->empty())
        throw UsageError("an empty table password protects nothing");
    std::optional<std::string> masterPassword = UserPasswordOption(line, "--master-password");
    const std::map<std::string, std::string> settings = NewTableSettings(line);
    // On a server there are two kinds of table, and the one made here lets
    // every seat that holds its login administer it: only on purpose.
    if (table.onServer && !line.Flag(kSharedLogin))
        throw UsageError("a table on a server is made server-secured by 'gatehold server init'"
                         " (each person logs in to the server as himself, and the server"
                         " enforces levels and passwords), or with "
                         + std::string(kSharedLogin)
                         + " of the old kind, which every seat opens with one shared server"
                           " login");
    if (!table.onServer && line.Flag(kSharedLogin))
        throw UsageError(std::string(kSharedLogin) + " is for a table on a server; '"
                         + std::string(line.operands[0]) + "' is a table file");

    return OnTables({&table}, [&] {
        SignIn(table);
        ExpectNewTable(table, line.operands[0]);
        // The component opens only a table with a password, so one is asked
        // for as the master password is; --allow-empty-password is for
        // users' passwords only.
        if (!tablePassword)
            tablePassword = AskPassword("Table password for " + table.name + ": ", true,
                                        "an empty table password protects nothing");
        if (!masterPassword)
            masterPassword = AskUserPassword(line, "Password for master: ", "password for master");
        try {
            // The users' hashes cost what the table password's verifier does.
            const TPasswordStorage storage =
                line.Flag("--legacy-cipher") ? kLegacyCipher : TPasswordStorage{true, kdf};
            CreateUsersTable(table.location, tablePassword,
                             {{"master", "Master", *masterPassword, kStrongestAccess}}, kdf,
                             storage, settings, mode);
        } catch (const EDBEngineError &e) {
            if (e.ErrorCode() == TDBErrorCode::TableExists)
                throw std::runtime_error("'" + table.name
                                         + "' already exists; it is left as it is");
            throw;
        }
        return 0;
    });
}

int RunCheck(Args args)
{
    const CommandLine line =
        ParseCommandLine(args, {kTableOption, "--table-password", "--table-password-env"});
    ExpectOperands(line, 1, Usage("check"));
    NamedTable table = TableOf(line);
    Permitted(table, FileUse::Read);
    // The structure needs no password; the passwords' forms are in rows
    // that open only with it, so they are counted only when it is given.
    const std::optional<std::string> tablePassword = GivenTablePassword(line);
    return OnTables({&table}, [&] {
        SignIn(table);
        const std::vector<std::string> problems = CheckTable(table.location, UsersTableDef());
        for (const std::string &problem : problems)
            WriteLine(table.name + ": " + problem);
        if (!problems.empty())
            return 1;
        // Anyone who reads it can try passwords against it at leisure.
        if (!table.onServer)
            if (const std::string open = OpenToOthers(table.name); !open.empty())
                WriteLine(table.name + ": warning: " + open);
        const bool isProtected = IsTableProtected(table.location);
        // A server-secured table has no table password, and only a look
        // inside tells it from a server table that lacks one.
        if (table.onServer && !isProtected) {
            const TUsersTableFile opened(table.location, std::nullopt);
            if (opened.Table().HasFeature(TTableFeature::PersonalLogins)) {
                const int persons = opened.Table().RecordCount();
                WriteLine(table.name + ": ok, server-secured: its server enforces the levels and"
                                       " the passwords; "
                          + std::to_string(persons) + (persons == 1 ? " person" : " persons"));
                WriteLine(policyReport(opened.Users(), table.name));
                return 0;
            }
        }
        if (!isProtected) {
            WriteLine(table.name
                      + ": not protected by a table password: any program opens it, and so does"
                        " the component with any TablePassword");
            if (table.onServer)
                WriteLine(sharedLoginWarning(table.name));
            return 1;
        }
        std::optional<TUsersTableFile> opened;
        std::string storage;
        if (tablePassword) {
            opened.emplace(table.location, tablePassword);
            try {
                storage = storageReport(opened->Users(), table.name) + "\n"
                          + policyReport(opened->Users(), table.name);
                TLockout(opened->Table()).Policy();
                TAuditTrail(opened->Table()).On();
            } catch (const EDatabaseError &e) {
                // A setting every program refuses (a cost below the least
                // taken, a way unknown here) is damage, whoever wrote it.
                WriteLine(table.name + ": damaged setting: " + e.Message());
                return 1;
            }
        }
        WriteLine(table.name + ": ok, protected by a table password");
        if (table.onServer)
            WriteLine(sharedLoginWarning(table.name));
        if (opened) {
            WriteLine(storage);
            // Rows anyone who can write the table may have crafted: a hash
            // whose costs no login must run, an empty or out-of-range field.
            int damaged = 0;
            TTable &rows = opened->Table();
            for (rows.First(); !rows.Eof(); rows.Next())
                for (const std::string &what : opened->Users().CurrentRowProblems()) {
                    WriteLine(table.name + ": row " + rows.FieldByName(UsersField::UserId).AsString()
                              + ": " + what);
                    ++damaged;
                }
            if (damaged)
                return 1;
            // In a table of hashes a cipher form logs nobody in: it was
            // written behind the system's back, and is named.
            if (opened->Users().CipherFormsRefused()) {
                const std::vector<long long> ids = opened->Users().LegacyUserIds();
                for (const long long id : ids)
                    WriteLine(table.name + ": row " + std::to_string(id)
                              + ": 'Password' is not a hash in a table of hashes");
                return ids.empty() ? 0 : 1;
            }
        }
        return 0;
    });
}

int RunUpgrade(Args args)
{
    const CommandLine line = ParseCommandLine(
        args, {kTableOption, "--table-password", "--table-password-env", "--kdf"}, {kWeakKdf});
    ExpectOperands(line, 1, Usage("upgrade"));
    const TKdfLimit cost = kdfLimit(line);
    NamedTable table = TableOf(line);
    return OnTables({&table}, [&] {
        const UsersFile users(table, line, FileUse::Change);
        if (users.Secured())
            throw std::runtime_error(
                "'" + table.name
                + "' is server-secured: its rules are its server's roles, and the server keeps"
                  " each person's password as his login's own verifier; there is nothing to"
                  " upgrade");
        const TPasswordStorage was = users.Users().Storage();
        const TPasswordStorage now{true, cost};
        // The switch, its trail entry and the rows in one transaction; the
        // cipher has no key: every row moves now, dormant ones too.
        const long long moved = users.Users().HashLegacyRows(now);
        std::string report = table.name + ": passwords "
                             + (was == now ? "were already" : "are now") + " hashed ("
                             + std::string(KdfLimitName(cost)) + "); " + std::to_string(moved)
                             + (moved == 1 ? " password" : " passwords") + " moved to hashes";
        // Rows left: written behind the system's back into a table of
        // hashes, or by another program while the rows moved.
        if (const long long left = users.Users().LegacyRowCount()) {
            report += "; " + std::to_string(left) + (left == 1 ? " user" : " users")
                      + (users.Users().CipherFormsRefused()
                             ? " with a password that is not a hash, refused at login (gatehold"
                               " check names them)"
                             : " written in the legacy cipher form meanwhile: run the upgrade"
                               " again");
        }
        WriteLine(report);
        return 0;
    });
}

int RunCopy(Args args)
{
    const CommandLine line =
        ParseCommandLine(args, {"--from-table", "--to-table", "--table-password",
                                "--table-password-env", kRolePrefix, kModeOption},
                         {kServerSecured, kCarryLegacy});
    ExpectOperands(line, 2, Usage("copy"));
    NamedTable from = TableNamed(line.operands[0], line.Option("--from-table"), "--from-table");
    NamedTable to = TableNamed(line.operands[1], line.Option("--to-table"), "--to-table");
    const unsigned mode = FileModeOption(line, to);
    if (line.Flag(kServerSecured))
        return CopyToSecured(line, from, to);
    if (line.Flag(kCarryLegacy))
        throw UsageError(std::string(kCarryLegacy)
                         + " carries passwords to a server-secured table; give "
                         + std::string(kServerSecured) + " to make one");
    if (line.Option(kRolePrefix))
        throw UsageError(std::string(kRolePrefix)
                         + " names the roles of a server-secured table; give "
                         + std::string(kServerSecured) + " to make one");
    const std::optional<std::string> given = GivenTablePassword(line);
    return OnTables({&from, &to}, [&] {
        const std::optional<std::string> tablePassword =
            ReadyToCopy(from, to, line.operands[1], given);
        // The source opens as the component opens it: with the enciphered
        // password in the session.
        TSessionPassword key;
        if (tablePassword)
            key.Set(EncipherPassword(*tablePassword));
        const long long copied = CopyTable(from.location, to.location, UsersTableDef(), mode);
        WriteLine(std::to_string(copied) + (copied == 1 ? " user" : " users") + " copied from "
                  + from.name + " to " + to.name);
        return 0;
    });
}

} // namespace gatehold::tool
