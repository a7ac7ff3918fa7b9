// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "UsersTable.h"

#include "AuditTrail.h"
#include "DBErrors.h"
#include "Engine.h"
#include "FieldDefs_p.h"
#include "PasswordCipher.h"
#include "PasswordClock_p.h"
#include "PasswordCost_p.h"
#include "SecuredSchema_p.h"
#include "Table.h"
#include "TableFile.h"
#include "Verifier_p.h"

#include <sodium.h>

#include <algorithm>
#include <charconv>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <variant>

namespace gatehold {

security::CostLimits security::LimitsOf(TKdfLimit cost)
{
    switch (cost) {
    case TKdfLimit::Min: return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
    case TKdfLimit::Interactive: break;
    case TKdfLimit::Moderate:
        return {crypto_pwhash_OPSLIMIT_MODERATE, crypto_pwhash_MEMLIMIT_MODERATE};
    }
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

std::optional<TKdfLimit> security::CostOfHash(const std::string &stored)
{
    const std::optional<engine::ArgonParameters> p = engine::ArgonParametersOf(stored);
    if (!p || !p->id || p->version != 19)
        return std::nullopt;
    for (const TKdfLimit cost : {TKdfLimit::Min, TKdfLimit::Interactive, TKdfLimit::Moderate}) {
        const CostLimits limits = LimitsOf(cost);
        if (limits.ops == p->passes && limits.mem == p->memKiB * 1024 && p->lanes == 1)
            return cost == TKdfLimit::Min && !WeakCostsAllowed() ? std::nullopt
                                                                 : std::optional(cost);
    }
    return std::nullopt;
}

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

namespace {

constexpr std::string_view kLegacyValue = "legacy";
constexpr std::string_view kHashedValue = "hashed:";
constexpr std::string_view kServerValue = "server";

std::string settingValue(const TPasswordStorage &storage)
{
    if (storage.Server)
        return std::string(kServerValue);
    if (!storage.Hashed)
        return std::string(kLegacyValue);
    return std::string(kHashedValue) + std::string(KdfLimitName(storage.Cost));
}

std::optional<TPasswordStorage> storageOf(const std::string &value)
{
    // The server's verifiers are a kind of table, not a setting: a table its
    // programs check, told so by a setting anyone there could write, would
    // have them write plain passwords into its rows.
    if (value == kLegacyValue)
        return kLegacyCipher;
    if (value == kHashedValue.substr(0, kHashedValue.size() - 1))
        return TPasswordStorage{}; // no cost named: the usual one
    if (!value.starts_with(kHashedValue))
        return std::nullopt;
    const std::string_view cost = std::string_view(value).substr(kHashedValue.size());
    for (const TKdfLimit limit : {TKdfLimit::Min, TKdfLimit::Interactive, TKdfLimit::Moderate})
        if (cost == KdfLimitName(limit))
            return TPasswordStorage{true, limit};
    return std::nullopt;
}

std::string hashPassword(const std::string &plain, TKdfLimit cost)
{
    const security::CostLimits limits = security::LimitsOf(cost);
    // The encoded form carries the algorithm, its parameters and a fresh salt.
    char encoded[crypto_pwhash_STRBYTES];
    if (sodium_init() < 0
        || crypto_pwhash_str_alg(encoded, plain.data(), plain.size(), limits.ops, limits.mem,
                                 crypto_pwhash_ALG_ARGON2ID13)
               != 0)
        throw EDBEngineError(TDBErrorCode::IOError,
                             "Cannot compute the hash of a password (out of memory?)");
    return encoded;
}

// libsodium reads a hash as a C string of fewer than crypto_pwhash_STRBYTES
// bytes; a longer one, or one with a zero byte inside, is no hash of ours.
bool readableHash(const std::string &stored, char (&buffer)[crypto_pwhash_STRBYTES])
{
    if (stored.size() >= sizeof buffer || stored.find('\0') != std::string::npos)
        return false;
    std::fill(std::begin(buffer), std::end(buffer), '\0');
    std::copy(stored.begin(), stored.end(), buffer);
    return true;
}

// Whether `stored` was hashed with exactly `limits`, as libsodium writes its
// parameters; its own check parses the whole string, at every login.
bool hashedAtCost(std::string_view stored, const security::CostLimits &limits)
{
    const std::string prefix = "$argon2id$v=19$m=" + std::to_string(limits.mem / 1024U)
                               + ",t=" + std::to_string(limits.ops) + ",p=1$";
    return stored.starts_with(prefix);
}

} // namespace

bool IsPasswordHash(std::string_view stored)
{
    return stored.starts_with("$argon2id$") || stored.starts_with("$argon2i$");
}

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
    return PasswordRefusal(typed).empty();
}

std::string TUsersTable::PasswordRefusal(const std::string &typed) const
{
    static const std::string invalid = "invalid password";
    const TField &field = table_.FieldByName(UsersField::Password);
    // An empty field is damage, not the empty password.
    if (field.IsNull())
        return invalid;
    const std::string stored = field.AsString();
    if (IsPasswordHash(stored)) {
        // Whoever can write the table chose these costs: never run them
        // past what this library makes.
        if (!engine::ArgonParametersProblem(stored).empty())
            return "password hash outside the costs made here";
        char hash[crypto_pwhash_STRBYTES];
        const bool match = sodium_init() >= 0 && readableHash(stored, hash)
                           && crypto_pwhash_str_verify(hash, typed.data(), typed.size()) == 0;
        return match ? std::string() : invalid;
    }
    // This system wrote no cipher form here: someone who can write the
    // table put in the form of a password he knows.
    if (CipherFormsRefused())
        return "password not a hash";
    std::string plain = DecryptPassword(stored);
    const bool match = plain == typed;
    sodium_memzero(plain.data(), plain.size());
    return match ? std::string() : invalid;
}

bool TUsersTable::CipherFormsRefused() const
{
    return table_.Setting(kLegacyRowsSetting) == kNoLegacyRows;
}

TPasswordStorage TUsersTable::Storage() const
{
    if (table_.Active() && table_.HasFeature(TTableFeature::ServerChecksPasswords))
        return kServerVerifiers;
    const std::optional<std::string> value = table_.Setting(kPasswordStorageSetting);
    if (!value)
        return kLegacyCipher;
    if (const std::optional<TPasswordStorage> storage = storageOf(*value)) {
        if (storage->Hashed && storage->Cost == TKdfLimit::Min && !security::WeakCostsAllowed())
            throw EDatabaseError("Table '" + table_.FileName() + "': the setting '"
                                 + kPasswordStorageSetting + "' holds '" + *value
                                 + "', a cost below the least this library takes (interactive):"
                                   " every password hashed at it would be cheap to guess");
        return *storage;
    }
    throw EDatabaseError("Table '" + table_.FileName() + "': the setting '"
                         + kPasswordStorageSetting + "' holds '" + *value
                         + "', which is no way of storing passwords known here");
}

void TUsersTable::SetStorage(const TPasswordStorage &storage) const
{
    // Rows written from now on would be refused at login.
    if ((!storage.Hashed || storage.Server) && table_.Setting(kLegacyRowsSetting))
        table_.SetSetting(kLegacyRowsSetting, std::nullopt);
    table_.SetSetting(kPasswordStorageSetting, settingValue(storage));
}

bool TUsersTable::MoveOverAfterLogin(const std::string &typed) const
{
    try {
        const TPasswordStorage storage = Storage();
        if (!storage.Hashed)
            return false;
        const TField &field = table_.FieldByName(UsersField::Password);
        if (field.IsNull())
            return false;
        const std::string stored = field.AsString();
        // A cipher form in a table of hashes logs nobody in, and must not
        // become a hash that would.
        if (!IsPasswordHash(stored) && CipherFormsRefused())
            return false;
        if (IsPasswordHash(stored)) {
            // A hash of another cost (the table's was changed since) moves
            // too; one that libsodium cannot read stays as it is.
            const security::CostLimits limits = security::LimitsOf(storage.Cost);
            if (hashedAtCost(stored, limits))
                return false;
            char hash[crypto_pwhash_STRBYTES];
            if (!readableHash(stored, hash)
                || crypto_pwhash_str_needs_rehash(hash, limits.ops, limits.mem) != 1)
                return false;
        }
        // Edit reads the row afresh: a password that someone changed since
        // it was checked is the one that stands, not a hash of the old one.
        table_.Edit();
        const TField &fresh = table_.FieldByName(UsersField::Password);
        if (fresh.IsNull() || fresh.AsString() != stored) {
            table_.Cancel();
            return false;
        }
        WritePassword(typed);
        table_.Post();
        return true;
    } catch (const EDatabaseError &) {
        // The row must not stay half-edited for the next post to pick up.
        if (table_.State() == dsEdit)
            table_.Cancel();
        return false;
    }
}

long long TUsersTable::LegacyRowCount() const
{
    long long count = 0;
    for (table_.First(); !table_.Eof(); table_.Next()) {
        const TField &field = table_.FieldByName(UsersField::Password);
        count += !field.IsNull() && !IsPasswordHash(field.AsString());
    }
    return count;
}

std::vector<long long> TUsersTable::LegacyUserIds() const
{
    std::vector<long long> ids;
    for (table_.First(); !table_.Eof(); table_.Next()) {
        const TField &field = table_.FieldByName(UsersField::Password);
        if (!field.IsNull() && !IsPasswordHash(field.AsString()))
            ids.push_back(table_.FieldByName(UsersField::UserId).AsLargeInt());
    }
    return ids;
}

namespace {

// A row in the cipher form as read, and the hash that replaces it.
struct HashedRow {
    engine::Row read;
    std::string hash;
};

// Shows `visit` each row of the table, filter or not, a block at a time,
// until it answers false.
void eachRow(engine::Table &engine, const std::function<bool(engine::Row &)> &visit)
{
    constexpr std::int64_t kBlock = 500;
    const std::unique_ptr<engine::Query> all = engine.Prepare({}, nullptr);
    std::optional<engine::Row> last;
    for (;;) {
        std::vector<engine::Row> block = all->Range(last ? &*last : nullptr, true, 0, kBlock);
        for (engine::Row &row : block)
            if (!visit(row))
                return;
        if (std::int64_t(block.size()) < kBlock)
            return;
        last = std::move(block.back());
    }
}

// The password of a row in the cipher form; none for a hash or an empty field.
const std::string *cipherForm(const engine::Row &row, std::size_t password)
{
    const auto *stored = std::get_if<std::string>(&row.values[password]);
    return stored && !IsPasswordHash(*stored) ? stored : nullptr;
}

// Every row in the cipher form, with the hash of the password it holds.
std::vector<HashedRow> hashesOfLegacyRows(engine::Table &engine, std::size_t password,
                                          TKdfLimit cost)
{
    std::vector<HashedRow> rows;
    eachRow(engine, [&](engine::Row &row) {
        if (const std::string *stored = cipherForm(row, password)) {
            std::string plain = DecryptPassword(*stored);
            std::string hash = hashPassword(plain, cost);
            sodium_memzero(plain.data(), plain.size());
            rows.push_back({row, std::move(hash)});
        }
        return true;
    });
    return rows;
}

bool holdsLegacyRow(engine::Table &engine, std::size_t password)
{
    bool found = false;
    eachRow(engine, [&](const engine::Row &row) {
        found = cipherForm(row, password) != nullptr;
        return !found;
    });
    return found;
}

// HashLegacyRows, with the switch to `storage` in its first transaction
// when `switching`.
long long moveLegacyRows(const TUsersTable &users, TTable &table,
                         const TPasswordStorage &storage, bool switching)
{
    // A cipher form in a table recorded to hold only hashes did not come
    // from this system: hashing it would let in whoever wrote it.
    const bool refused = users.CipherFormsRefused();
    if (refused && !switching)
        return 0;
    engine::Table &engine = data::EngineOf(table);
    const int password = data::FindFieldDef(engine.Fields(), UsersField::Password);
    if (password < 0)
        throw EDBEngineError(TDBErrorCode::MissingField,
                             "Table '" + table.FileName() + "' has no field 'Password'");
    long long moved = 0;
    // A row that another program rewrites in the cipher form between the
    // hashing and the writing is read again; one that keeps coming back is
    // left, and so is the record that the table holds only hashes. Each
    // round commits its rows with its own trail entry; the switch lands
    // with the first, so the table never says "hashed" without its rows.
    constexpr int kRounds = 3;
    for (int round = 0; round < kRounds; ++round) {
        const bool switchNow = switching && round == 0;
        // Hashing is slow: it is done before the write transaction, which
        // would otherwise keep every login waiting for it.
        const std::vector<HashedRow> rows =
            refused ? std::vector<HashedRow>{}
                    : hashesOfLegacyRows(engine, std::size_t(password), storage.Cost);
        long long written = 0;
        bool done = false;
        engine.Transaction([&] {
            written = 0;
            const TAuditTrail trail(table);
            if (switchNow)
                trail.Write(AuditEvent::SettingsChanged, "",
                            "passwords hashed (" + std::string(KdfLimitName(storage.Cost)) + ")");
            for (const HashedRow &row : rows) {
                std::vector<engine::Value> values(engine.Fields().size());
                values[std::size_t(password)] = row.hash;
                try {
                    engine.Update(row.read.rowId, row.read, values);
                    ++written;
                } catch (const EDBEngineError &e) {
                    // Changed meanwhile: what stands now is looked at below.
                    if (e.ErrorCode() != TDBErrorCode::RecordChanged
                        && e.ErrorCode() != TDBErrorCode::RecordDeleted)
                        throw;
                }
            }
            // One entry for them all: an entry a row would push the older
            // ones off a trail that keeps only the newest.
            if (written > 0)
                trail.Write(AuditEvent::SettingsChanged, "",
                            std::to_string(written) + (written == 1 ? " password" : " passwords")
                                + " moved to hashes");
            // Last: the settings read back in this process are not undone
            // with a transaction that fails.
            done = refused || !holdsLegacyRow(engine, std::size_t(password));
            if (switchNow)
                users.SetStorage(storage);
            if (done && !refused)
                table.SetSetting(kLegacyRowsSetting, kNoLegacyRows);
        });
        moved += written;
        if (done)
            break;
    }
    if (table.State() == dsBrowse)
        table.Refresh();
    return moved;
}

} // namespace

long long TUsersTable::HashLegacyRows() const
{
    const TPasswordStorage storage = Storage();
    if (!storage.Hashed || storage.Server)
        throw EDatabaseError("Table '" + table_.FileName()
                             + "' does not store passwords as hashes: there is nothing to move"
                               " them to");
    return moveLegacyRows(*this, table_, storage, false);
}

long long TUsersTable::HashLegacyRows(const TPasswordStorage &storage) const
{
    if (!storage.Hashed || storage.Server)
        throw EDatabaseError("Table '" + table_.FileName()
                             + "': passwords move only to hashes that this library makes");
    return moveLegacyRows(*this, table_, storage, Storage() != storage);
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
    const TField &password = table_.FieldByName(UsersField::Password);
    if (!password.IsNull() && IsPasswordHash(password.AsString()))
        if (const std::string problem = engine::ArgonParametersProblem(password.AsString());
            !problem.empty())
            problems.push_back("'" + std::string(UsersField::Password) + "' " + problem);
    return problems;
}

void TUsersTable::WritePassword(const std::string &plain) const
{
    const TPasswordStorage storage = Storage();
    // The server keeps no password in the row, and a plain one must not
    // travel in a row buffer to it.
    if (storage.Server)
        throw EDatabaseError("Table '" + table_.FileName()
                             + "': its server keeps each password; set one with AddUser or"
                               " ChangePassword");
    table_.FieldByName(UsersField::Password)
        .SetAsString(storage.Hashed ? hashPassword(plain, storage.Cost) : EncryptPassword(plain));
}

void TUsersTable::AddUser(const TUserEntry &user) const
{
    if (Storage().Server) {
        // One call of the server, the password with the person as a verifier.
        TServerPerson person{user.UserName, user.RealName, user.Password, 0, user.Access};
        person.FromDirectory = user.FromDirectory;
        security::AddSecuredPerson(table_, person);
        table_.Refresh();
        return;
    }
    if (user.FromDirectory)
        throw EDatabaseError("Table '" + table_.FileName()
                             + "' keeps its own passwords: only a server-secured table takes a"
                               " person whose password is the directory's");
    table_.Insert();
    table_.FieldByName(UsersField::UserName).SetAsString(user.UserName);
    table_.FieldByName(UsersField::RealName).SetAsString(user.RealName);
    table_.FieldByName(UsersField::Access).SetAsInteger(user.Access);
    // The row, its UserId and the time its password was set land together.
    table_.Transaction([&] {
        WritePassword(user.Password);
        table_.Post();
        RecordPasswordSet();
    });
}

void TUsersTable::ChangePassword(const std::string &plain) const
{
    ChangePassword(plain, false);
}

void TUsersTable::ChangePassword(const std::string &plain, bool temporary) const
{
    if (Storage().Server) {
        const std::string name = table_.FieldByName(UsersField::UserName).AsString();
        if (temporary)
            security::SetSecuredTemporaryPassword(table_, name, plain);
        else
            security::SetSecuredPassword(table_, name, plain);
        return;
    }
    // The password and its mark land together.
    table_.Transaction([&] {
        table_.Edit();
        WritePassword(plain);
        table_.Post();
        SetPasswordTemporary(temporary);
        RecordPasswordSet();
    });
}

namespace {

std::string temporaryKey(const TTable &table)
{
    return kTemporaryPasswordSetting
           + std::to_string(table.FieldByName(UsersField::UserId).AsLargeInt());
}

} // namespace

bool TUsersTable::PasswordIsTemporary() const
{
    if (table_.Active() && table_.HasFeature(TTableFeature::ServerChecksPasswords))
        return security::SecuredPasswordIsTemporary(
            table_, table_.FieldByName(UsersField::UserName).AsString());
    return table_.Setting(temporaryKey(table_)).has_value();
}

bool TUsersTable::PasswordIsDirectorys() const
{
    return table_.Active() && table_.HasFeature(TTableFeature::PersonalLogins)
           && security::SecuredPasswordIsDirectorys(
               table_, table_.FieldByName(UsersField::UserName).AsString());
}

void TUsersTable::SetPasswordTemporary(bool temporary) const
{
    if (table_.Active() && table_.HasFeature(TTableFeature::ServerChecksPasswords))
        throw EDatabaseError("Table '" + table_.FileName()
                             + "': its server marks a temporary password with the password"
                               " itself");
    const std::string key = temporaryKey(table_);
    if (temporary)
        table_.SetSetting(key, "1");
    else if (table_.Setting(key))
        table_.SetSetting(key, std::nullopt);
}

namespace {

std::string setTimeKey(const TTable &table)
{
    return kPasswordSetSetting
           + std::to_string(table.FieldByName(UsersField::UserId).AsLargeInt());
}

std::optional<std::int64_t> secondsSetting(const TTable &table, const std::string &key)
{
    const std::optional<std::string> value = table.Setting(key);
    if (!value)
        return std::nullopt;
    std::int64_t seconds = 0;
    const char *end = value->data() + value->size();
    const auto [stop, error] = std::from_chars(value->data(), end, seconds);
    // A time no program wrote counts as none: the password then counts from
    // now, which never expires anybody by damage.
    if (value->empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return seconds;
}

} // namespace

void TUsersTable::RecordPasswordSet() const
{
    if (table_.Active() && table_.HasFeature(TTableFeature::ServerChecksPasswords))
        return;
    table_.SetSetting(setTimeKey(table_), std::to_string(security::PasswordClockNow()));
}

std::optional<std::int64_t> TUsersTable::PasswordAgeStart() const
{
    if (table_.Active() && table_.HasFeature(TTableFeature::ServerChecksPasswords))
        return std::nullopt;
    const std::optional<std::int64_t> set = secondsSetting(table_, setTimeKey(table_));
    const std::optional<std::int64_t> since = secondsSetting(table_, kPasswordExpirySinceSetting);
    if (set && since)
        return std::max(*set, *since);
    return set ? set : since;
}

TPasswordExpiry TUsersTable::PasswordExpiry() const
{
    if (table_.Active() && table_.HasFeature(TTableFeature::ServerChecksPasswords)) {
        // One question to the server when passwords do not expire.
        const std::optional<std::int64_t> left = security::SecuredPasswordSecondsLeft(
            table_, table_.FieldByName(UsersField::UserName).AsString());
        if (!left)
            return {};
        const TPasswordPolicy policy = PasswordPolicy();
        if (policy.MaxAgeDays <= 0)
            return {*left <= 0, -1};
        // The server's reckoning, put as an age on a clock of its own.
        const std::int64_t maxAge = std::int64_t(policy.MaxAgeDays) * kSecondsPerDay;
        return gatehold::PasswordExpiry(policy, 0, maxAge - *left);
    }
    const TPasswordPolicy policy = PasswordPolicy();
    if (policy.MaxAgeDays <= 0)
        return {};
    const std::int64_t now = security::PasswordClockNow();
    return gatehold::PasswordExpiry(policy, PasswordAgeStart().value_or(now), now);
}

TPasswordPolicy TUsersTable::PasswordPolicy() const
{
    std::optional<std::string> value;
    if (table_.Active() && table_.HasFeature(TTableFeature::ServerChecksPasswords))
        value = security::SecuredPasswordPolicy(table_);
    else
        value = table_.Setting(kPasswordPolicySetting);
    if (!value)
        return {};
    if (const std::optional<TPasswordPolicy> policy = TPasswordPolicy::Parse(*value))
        return *policy;
    throw EDatabaseError("Table '" + table_.FileName() + "': the setting '"
                         + kPasswordPolicySetting + "' holds '" + *value
                         + "', which is no password policy (min=N,max=M,age=D,warn=W)");
}

void TUsersTable::SetPasswordPolicy(const TPasswordPolicy &policy) const
{
    if (table_.Active() && table_.HasFeature(TTableFeature::ServerChecksPasswords)) {
        security::SetSecuredPasswordPolicy(table_, policy.Text(), policy.MaxAgeDays > 0);
        return;
    }
    // Expiry turned on counts from now for the passwords set before; the
    // policy and that moment land together.
    table_.Transaction([&] {
        if (policy.MaxAgeDays > 0 && PasswordPolicy().MaxAgeDays <= 0)
            table_.SetSetting(kPasswordExpirySinceSetting,
                              std::to_string(security::PasswordClockNow()));
        table_.SetSetting(kPasswordPolicySetting, policy.Text());
    });
}

TPasswordProblem TUsersTable::CheckNewPassword(const std::string &plain,
                                               const std::string &userName,
                                               const std::string &realName) const
{
    return CheckPassword(PasswordPolicy(), plain, userName, realName);
}

void TUsersTable::ChangeAccess(int level) const
{
    table_.Edit();
    table_.FieldByName(UsersField::Access).SetAsInteger(level);
    table_.Post();
}

bool TUsersTable::IsLastAdministrator() const
{
    // Read from the engine rather than by moving the table: a move would post
    // the very edit being judged.
    engine::Table &engine = data::EngineOf(table_);
    const int access = data::FindFieldDef(engine.Fields(), UsersField::Access);
    const int userId = data::FindFieldDef(engine.Fields(), UsersField::UserId);
    if (access < 0 || userId < 0)
        throw EDBEngineError(TDBErrorCode::MissingField,
                             "Table '" + table_.FileName() + "' has no field 'Access' or 'UserId'");
    const engine::Value strongest{std::int64_t{kStrongestAccess}};
    const std::unique_ptr<engine::Query> byAccess = engine.Prepare({access}, nullptr);
    const std::optional<engine::Row> first = byAccess->Seek(strongest);
    if (!first)
        return false;
    // Two at level 0 are enough to know that he is not the last.
    const std::vector<engine::Row> next = byAccess->Range(&*first, true, 0, 1);
    if (!next.empty()) {
        const auto *level = std::get_if<std::int64_t>(&next.front().values[std::size_t(access)]);
        if (level && *level == kStrongestAccess)
            return false;
    }
    const auto *id = std::get_if<std::int64_t>(&first->values[std::size_t(userId)]);
    return id && *id == std::int64_t(table_.FieldByName(UsersField::UserId).AsLargeInt());
}

} // namespace gatehold
