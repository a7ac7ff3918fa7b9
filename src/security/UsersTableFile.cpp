// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "UsersTableFile.h"

#include "AuditTrail.h"
#include "UsersAudit.h"
#include "Database.h"
#include "Lockout.h"
#include "PasswordCipher.h"
#include "SessionPassword.h"
#include "Table.h"

namespace gatehold {

struct GATEHOLD_NO_EXPORT TUsersTableFile::Private {
    // In this order, so that the table closes first and the password goes last.
    TSessionPassword password;
    TDatabase database;
    TTable table;
};

namespace {

// Each file opened on its own gets a connection of its own.
std::string privateDatabaseName()
{
    static int count = 0;
    return "gatehold-users-file-" + std::to_string(++count);
}

} // namespace

TUsersTableFile::TUsersTableFile(const TTableLocation &table,
                                 const std::optional<std::string> &tablePassword)
    : d(std::make_unique<Private>())
{
    if (tablePassword)
        d->password.Set(EncipherPassword(*tablePassword));
    const std::string databaseName = privateDatabaseName();
    d->database.SetDatabaseName(databaseName);
    d->database.SetDriverName("STANDARD");
    d->database.Params().Add("PATH=" + (table.Location.empty() ? "." : table.Location));
    d->database.Open();
    d->table.SetDatabaseName(databaseName);
    d->table.SetTableType(ttParadox);
    d->table.SetTableName(table.TableName);
    d->table.SetIndexFieldNames(UsersIndex::ByUserName);
    d->table.SetFieldDefs(UsersTableDef().Fields);
    if (!table.Login.User.empty() || !table.Login.Password.empty())
        d->table.OpenAs(table.Login.User, table.Login.Password);
    else
        d->table.Open();
}

TUsersTableFile::TUsersTableFile(const std::string &fileName,
                                 const std::optional<std::string> &tablePassword)
    : TUsersTableFile(TableFileLocation(fileName), tablePassword)
{
}

TUsersTableFile::~TUsersTableFile() = default;

TTable &TUsersTableFile::Table() const noexcept { return d->table; }

TUsersTable TUsersTableFile::Users() const noexcept { return TUsersTable(d->table); }

void CreateUsersTable(const TTableLocation &table,
                      const std::optional<std::string> &tablePassword,
                      const std::vector<TUserEntry> &users, TKdfLimit kdf,
                      const TPasswordStorage &storage,
                      const std::map<std::string, std::string> &settings, unsigned fileMode)
{
    const std::optional<TEncipheredPassword> stored =
        tablePassword ? std::optional(EncipherPassword(*tablePassword)) : std::nullopt;
    CreateTable(table, UsersTableDef(), stored, kdf, [&](TTable &made) {
        // Before the first row, so that every row is written in its form;
        // the settings before the users, so that an audit trail turned on
        // records them.
        TUsersTable(made).SetStorage(storage);
        // Made with hashes, it never held a cipher form that a login
        // should accept.
        if (storage.Hashed && !storage.Server)
            made.SetSetting(kLegacyRowsSetting, kNoLegacyRows);
        for (const auto &[key, value] : settings)
            made.SetSetting(key, value);
        // Made with the table, so that its logins never look for them.
        if (const auto policy = TLockout(made).Policy())
            TLockout(made).SetPolicy(policy);
        if (TAuditTrail(made).On())
            TAuditTrail(made).SetOn(true);
        const TUsersAudit audit(made);
        for (const TUserEntry &user : users)
            TUsersTable(made).AddUser(user);
    }, fileMode);
}

void CreateUsersTable(const std::string &fileName, const std::optional<std::string> &tablePassword,
                      const std::vector<TUserEntry> &users, TKdfLimit kdf,
                      const TPasswordStorage &storage)
{
    CreateUsersTable(TableFileLocation(fileName), tablePassword, users, kdf, storage);
}

} // namespace gatehold
