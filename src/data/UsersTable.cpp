#include "UsersTable.h"

#include "AuditTrail.h"
#include "DBErrors.h"
#include "Database.h"
#include "FieldDefs_p.h"
#include "PasswordCipher.h"
#include "Session.h"
#include "Table.h"

#include <sodium.h>

#include <filesystem>

namespace gatehold {

TTableDef UsersTableDef()
{
    TTableDef def;
    def.Fields = {
        {UsersField::UserName, ftString},
        {UsersField::RealName, ftString},
        {UsersField::Password, ftBlob},
        {UsersField::UserId, ftAutoInc},
        // A row added without a level has no access rather than the strongest.
        {UsersField::Access, ftInteger, kNoAccess, kStrongestAccess, kNoAccess},
    };
    def.Indexes = {
        {UsersIndex::ByUserName, true},
        {UsersIndex::ByRealName, false},
        {UsersIndex::ByAccess, false},
    };
    return def;
}

// TUsersTable

bool TUsersTable::FindUser(const std::string &userName) const
{
    // Users are found by their user name even when the administration window
    // has left the table in another order: a search on a real name or an
    // access level could log a person in as, or change the password of,
    // another user. The order comes back with the row found still current.
    const std::string order = table_.IndexFieldNames();
    if (order == UsersIndex::ByUserName)
        return table_.FindKey(userName);
    table_.SetIndexFieldNames(UsersIndex::ByUserName);
    bool found = false;
    try {
        found = table_.FindKey(userName);
    } catch (...) {
        table_.SetIndexFieldNames(order);
        throw;
    }
    table_.SetIndexFieldNames(order);
    return found;
}

TUserRow TUsersTable::CurrentUser() const
{
    TUserRow row;
    row.UserName = table_.FieldByName(UsersField::UserName).AsString();
    row.RealName = table_.FieldByName(UsersField::RealName).AsString();
    row.UserId = table_.FieldByName(UsersField::UserId).AsInteger();
    // A damaged level must never read as a strong one: an empty field reads
    // 0, and a number out of the scale could be anything.
    const TField &access = table_.FieldByName(UsersField::Access);
    const long long level = access.IsNull() ? kNoAccess : access.AsLargeInt();
    row.Access = level >= kStrongestAccess && level <= kNoAccess ? int(level) : kNoAccess;
    return row;
}

bool TUsersTable::PasswordMatches(const std::string &typed) const
{
    const TField &field = table_.FieldByName(UsersField::Password);
    // An empty field is damage, not the empty password.
    if (field.IsNull())
        return false;
    std::string plain = DecryptPassword(field.AsString());
    const bool match = plain == typed;
    sodium_memzero(plain.data(), plain.size());
    return match;
}

std::vector<std::string> TUsersTable::CurrentRowProblems() const
{
    std::vector<std::string> problems;
    for (const TFieldDef &need : UsersTableDef().Fields) {
        const TField &field = table_.FieldByName(need.Name);
        if (field.IsNull())
            problems.push_back(data::EmptyValueProblem(need));
        else if (data::HasRange(need)
                 && (field.AsLargeInt() < need.Min || field.AsLargeInt() > need.Max))
            problems.push_back(data::OutOfRangeProblem(need));
    }
    return problems;
}

void TUsersTable::WritePassword(const std::string &plain) const
{
    table_.FieldByName(UsersField::Password).SetAsString(EncryptPassword(plain));
}

void TUsersTable::AddUser(const TUserEntry &user) const
{
    table_.Insert();
    table_.FieldByName(UsersField::UserName).SetAsString(user.UserName);
    table_.FieldByName(UsersField::RealName).SetAsString(user.RealName);
    table_.FieldByName(UsersField::Access).SetAsInteger(user.Access);
    WritePassword(user.Password);
    table_.Post();
}

void TUsersTable::ChangePassword(const std::string &plain) const
{
    table_.Edit();
    WritePassword(plain);
    table_.Post();
}

void TUsersTable::ChangeAccess(int level) const
{
    table_.Edit();
    table_.FieldByName(UsersField::Access).SetAsInteger(level);
    table_.Post();
}

// TSessionPassword

void TSessionPassword::Set(std::string password)
{
    Clear();
    password_ = std::move(password);
    Session->AddPassword(password_);
    inSession_ = true;
}

void TSessionPassword::Clear() noexcept
{
    if (inSession_) {
        inSession_ = false;
        Session->RemovePassword(password_);
    }
    sodium_memzero(password_.data(), password_.size());
    password_.clear();
}

// TUsersTableFile

struct TUsersTableFile::Private {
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
        d->password.Set(EncryptPassword(*tablePassword));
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
                      const std::map<std::string, std::string> &settings)
{
    const std::optional<std::string> stored =
        tablePassword ? std::optional(EncryptPassword(*tablePassword)) : std::nullopt;
    CreateTable(table, UsersTableDef(), stored, kdf, [&](TTable &made) {
        for (const auto &[key, value] : settings)
            made.SetSetting(key, value);
        const TUsersAudit audit(made);
        for (const TUserEntry &user : users)
            TUsersTable(made).AddUser(user);
    });
}

void CreateUsersTable(const std::string &fileName, const std::optional<std::string> &tablePassword,
                      const std::vector<TUserEntry> &users, TKdfLimit kdf)
{
    CreateUsersTable(TableFileLocation(fileName), tablePassword, users, kdf);
}

} // namespace gatehold
