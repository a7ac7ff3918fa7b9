// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "Verifier_p.h"

#include "DBErrors.h"

#include <sodium.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace gatehold::engine {

namespace {

// Argon2id is slow on purpose; a table that is closed and opened again with
// the same password need not pay for it twice. What is kept is a keyed hash
// of each verified password, never the password itself.
class VerifiedPasswords {
public:
    VerifiedPasswords() { crypto_generichash_keygen(key_); }

    bool contains(const std::string &verifier, const std::string &password)
    {
        const std::string mark = digest(verifier, password);
        std::lock_guard guard(lock_);
        return verified_.count(mark) != 0;
    }
    void add(const std::string &verifier, const std::string &password)
    {
        const std::string mark = digest(verifier, password);
        std::lock_guard guard(lock_);
        verified_.insert(mark);
    }

private:
    std::string digest(const std::string &verifier, const std::string &password) const
    {
        crypto_generichash_state state;
        crypto_generichash_init(&state, key_, sizeof key_, crypto_generichash_BYTES);
        const std::uint64_t size = password.size(); // keeps (verifier, password) pairs apart
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char *>(&size), sizeof size);
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char *>(password.data()),
                                  password.size());
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char *>(verifier.data()),
                                  verifier.size());
        unsigned char out[crypto_generichash_BYTES];
        crypto_generichash_final(&state, out, sizeof out);
        return std::string(reinterpret_cast<const char *>(out), sizeof out);
    }

    unsigned char key_[crypto_generichash_KEYBYTES];
    std::mutex lock_;
    std::set<std::string> verified_;
};

// Made after sodium_init, which the key needs.
VerifiedPasswords &verifiedPasswords()
{
    static VerifiedPasswords cache;
    return cache;
}

} // namespace

std::optional<ArgonParameters> ArgonParametersOf(std::string_view encoded)
{
    // $argon2id$v=19$m=65536,t=2,p=1$SALT$HASH (argon2i written by older tables)
    std::string_view rest = encoded;
    if (!rest.starts_with("$argon2id$") && !rest.starts_with("$argon2i$"))
        return std::nullopt;
    ArgonParameters made;
    made.id = rest.starts_with("$argon2id$");
    rest.remove_prefix(made.id ? 10 : 9);
    // Each parameter as libsodium's decoder takes it: the name, '=', decimal
    // digits; the value read with room to tell a huge one from a fitting one.
    auto number = [&rest](std::string_view name, unsigned long long &value) {
        if (!rest.starts_with(name))
            return false;
        rest.remove_prefix(name.size());
        std::size_t digits = 0;
        value = 0;
        while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') {
            if (digits == 12)
                return false;
            value = value * 10 + static_cast<unsigned>(rest[digits] - '0');
            ++digits;
        }
        rest.remove_prefix(digits);
        return digits > 0;
    };
    if (!number("v=", made.version) || !number("$m=", made.memKiB)
        || !number(",t=", made.passes) || !number(",p=", made.lanes) || !rest.starts_with('$'))
        return std::nullopt;
    return made;
}

std::string ArgonParametersProblem(std::string_view encoded)
{
    if (!encoded.starts_with("$argon2id$") && !encoded.starts_with("$argon2i$"))
        return "is not an Argon2 hash";
    const std::optional<ArgonParameters> p = ArgonParametersOf(encoded);
    if (!p)
        return "has unreadable Argon2 parameters";
    // The strongest cost this library makes (moderate) with room to spare:
    // twice its passes and its memory.
    constexpr unsigned long long kMaxPasses = 2 * crypto_pwhash_OPSLIMIT_MODERATE;
    constexpr unsigned long long kMaxMemKiB = 2 * crypto_pwhash_MEMLIMIT_MODERATE / 1024;
    constexpr unsigned long long kMinMemKiB = crypto_pwhash_MEMLIMIT_MIN / 1024;
    if (p->version != 19 || p->lanes != 1 || p->passes < crypto_pwhash_OPSLIMIT_MIN
        || p->passes > kMaxPasses || p->memKiB < kMinMemKiB || p->memKiB > kMaxMemKiB)
        return "asks for Argon2 costs outside what Gatehold makes (v=" + std::to_string(p->version)
               + ", m=" + std::to_string(p->memKiB) + " KiB, t=" + std::to_string(p->passes)
               + ", p=" + std::to_string(p->lanes) + "; at most m=" + std::to_string(kMaxMemKiB)
               + " KiB, t=" + std::to_string(kMaxPasses) + ", p=1)";
    return {};
}

std::string MakeVerifier(const std::string &password, TKdfLimit kdf)
{
    unsigned long long ops = crypto_pwhash_OPSLIMIT_INTERACTIVE;
    std::size_t mem = crypto_pwhash_MEMLIMIT_INTERACTIVE;
    if (kdf == TKdfLimit::Min) {
        ops = crypto_pwhash_OPSLIMIT_MIN;
        mem = crypto_pwhash_MEMLIMIT_MIN;
    } else if (kdf == TKdfLimit::Moderate) {
        ops = crypto_pwhash_OPSLIMIT_MODERATE;
        mem = crypto_pwhash_MEMLIMIT_MODERATE;
    }
    // The encoded form carries the algorithm, its parameters and the salt.
    char encoded[crypto_pwhash_STRBYTES];
    if (sodium_init() < 0
        || crypto_pwhash_str_alg(encoded, password.data(), password.size(), ops, mem,
                                 crypto_pwhash_ALG_ARGON2ID13)
               != 0)
        throw EDBEngineError(TDBErrorCode::IOError,
                             "Cannot compute the password verifier (out of memory?)");
    return encoded;
}

bool Verifies(const std::string &verifier, const std::string &password)
{
    if (verifiedPasswords().contains(verifier, password))
        return true;
    // The tables' readers refuse such a verifier; a caller that did not ask
    // them is refused here rather than held.
    if (const std::string problem = ArgonParametersProblem(verifier); !problem.empty())
        throw EDBEngineError(TDBErrorCode::IOError, "The table's password verifier " + problem);
    char encoded[crypto_pwhash_STRBYTES] = {};
    verifier.copy(encoded, sizeof encoded - 1);
    if (crypto_pwhash_str_verify(encoded, password.data(), password.size()) != 0)
        return false;
    verifiedPasswords().add(verifier, password);
    return true;
}

void CheckTablePassword(const std::string &verifier, bool marked,
                        const std::vector<std::string> &passwords, const std::string &tableName)
{
    if (verifier.empty() && marked)
        throw EDBEngineError(TDBErrorCode::InvalidPassword,
                             "Table '" + tableName + "': " + kVerifierMissingProblem);
    if (verifier.empty())
        return;
    for (const std::string &password : passwords)
        if (Verifies(verifier, password))
            return;
    throw EDBEngineError(TDBErrorCode::InvalidPassword,
                         "Table '" + tableName
                             + "' is protected, and no password of the session fits");
}

} // namespace gatehold::engine
