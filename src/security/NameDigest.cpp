// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "NameDigest.h"

#include "DBErrors.h"
#include "Engine.h"
#include "PasswordCost_p.h"
#include "Table.h"
#include "UsersTable.h"

#include <sodium.h>

#include <array>
#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace gatehold {

namespace {

using Salt = std::array<unsigned char, crypto_pwhash_SALTBYTES>;
static_assert(crypto_pwhash_SALTBYTES >= crypto_generichash_KEYBYTES_MIN);

std::optional<Salt> saltOf(const TTable &table)
{
    const std::optional<std::string> hex = table.Setting(kNameDigestSaltSetting);
    Salt salt{};
    std::size_t length = 0;
    if (!hex || hex->size() != 2 * salt.size()
        || sodium_hex2bin(salt.data(), salt.size(), hex->data(), hex->size(), nullptr, &length,
                          nullptr)
               != 0
        || length != salt.size())
        return std::nullopt;
    return salt;
}

// A setting that is not a salt of ours (damaged, or written by hand) is
// replaced: the digests before it no longer match, which only splits the
// repeats of a name.
Salt makeSalt(TTable &table)
{
    Salt salt;
    randombytes_buf(salt.data(), salt.size());
    char hex[2 * std::tuple_size_v<Salt> + 1];
    sodium_bin2hex(hex, sizeof hex, salt.data(), salt.size());
    table.SetSetting(kNameDigestSaltSetting, std::string(hex));
    return salt;
}

// How many rows are looked at for the cost of the table's hashes.
constexpr std::int64_t kCostSample = 64;

// The cost that most of the table's hashes were made at (of a sample of its
// rows): after an upgrade to a higher cost they stay at the old one until
// each user has logged in, and meanwhile an unknown name must cost what
// checking a known one costs. Read on an engine cursor of its own, which
// leaves the table's current row where it is. None when no row holds a hash
// of a cost this library makes.
std::optional<TKdfLimit> storedCost(TTable &table)
{
    engine::Table &engine = data::EngineOf(table);
    const std::vector<TFieldDef> &fields = engine.Fields();
    std::size_t field = 0;
    while (field < fields.size() && fields[field].Name != UsersField::Password)
        ++field;
    if (field == fields.size())
        return std::nullopt;
    std::map<TKdfLimit, int> counts;
    for (const engine::Row &row : engine.Prepare({}, nullptr)->Range(nullptr, true, 0, kCostSample))
        if (const auto *stored = std::get_if<std::string>(&row.values.at(field)))
            if (const std::optional<TKdfLimit> cost = security::CostOfHash(*stored))
                ++counts[*cost];
    std::optional<TKdfLimit> most;
    for (const auto &[cost, count] : counts)
        if (!most || count > counts[*most])
            most = cost;
    return most;
}

std::optional<TPasswordStorage> storageOf(TTable &table)
{
    try {
        return TUsersTable(table).Storage();
    } catch (const EDatabaseError &) {
        return std::nullopt; // a way this program does not know: the costly digest
    }
}

} // namespace

std::string NameDigest(TTable &table, const std::string &userName, bool keep)
{
    if (sodium_init() < 0)
        throw EDBEngineError(TDBErrorCode::IOError, "Cannot start libsodium");
    std::optional<Salt> salt = saltOf(table);
    if (!salt)
        salt = keep ? makeSalt(table) : Salt{};
    const std::optional<TPasswordStorage> storage = storageOf(table);
    std::array<unsigned char, 16> digest{};
    static_assert(16 >= crypto_pwhash_BYTES_MIN && 16 >= crypto_generichash_BYTES_MIN);
    if (storage && !storage->Hashed) {
        crypto_generichash(digest.data(), digest.size(),
                           reinterpret_cast<const unsigned char *>(userName.data()),
                           userName.size(), salt->data(), salt->size());
    } else {
        const security::CostLimits limits = security::LimitsOf(
            storedCost(table).value_or(storage ? storage->Cost : TKdfLimit::Interactive));
        if (crypto_pwhash(digest.data(), digest.size(), userName.data(), userName.size(),
                          salt->data(), limits.ops, limits.mem, crypto_pwhash_ALG_ARGON2ID13)
            != 0)
            throw EDBEngineError(TDBErrorCode::IOError,
                                 "Cannot compute the digest of a user name (out of memory?)");
    }
    // Half of it: enough to tell names apart in a trail, and no more of it
    // to work on for whoever reads the table.
    char hex[17];
    sodium_bin2hex(hex, sizeof hex, digest.data(), 8);
    return std::string("?") + hex;
}

} // namespace gatehold
