// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "Session.h"

#include "Database.h"
#include "DBErrors.h"

#include <sodium.h>

#include <map>

namespace gatehold {

// clear() only sets the size to zero and leaves the bytes in the buffer, so sodium_memzero
// overwrites them first, in a way the compiler does not remove as a dead store.
void TEncipheredPassword::Wipe() noexcept
{
    sodium_memzero(bytes_.data(), bytes_.size());
    bytes_.clear();
}

struct GATEHOLD_NO_EXPORT TSession::Private {
    // Keyed by the enciphered bytes, so Passwords() yields each distinct password once, in byte
    // order.
    std::map<std::string, int> passwords; // password -> times added
    std::map<std::string, std::string> aliases;
    // Not owned: a TDatabase registers itself through DatabaseConnected and must call
    // DatabaseDisconnected before it goes away.
    std::map<std::string, TDatabase *> databases;
    int busyTimeoutMs = 5000;
};

TSession::TSession() : d(std::make_unique<Private>()) {}
TSession::~TSession() = default;

int TSession::BusyTimeout() const noexcept { return d->busyTimeoutMs; }
void TSession::SetBusyTimeout(int milliseconds) noexcept { d->busyTimeoutMs = milliseconds; }

namespace {
TSession theSession;
}

TSession *const Session = &theSession;

void TSession::AddPassword(const TEncipheredPassword &password)
{
    // operator[] inserts a count of zero for a new password, so two adds of the same bytes leave a
    // count of 2.
    ++d->passwords[password.Bytes()];
}

void TSession::RemovePassword(const TEncipheredPassword &password)
{
    const auto it = d->passwords.find(password.Bytes());
    // The entry is erased only when its count reaches zero: with a count of 2, one removal leaves
    // 1 and the password stays tried.
    if (it != d->passwords.end() && --it->second == 0)
        d->passwords.erase(it);
}

std::vector<std::string> TSession::Passwords() const
{
    std::vector<std::string> result;
    result.reserve(d->passwords.size());
    for (const auto &entry : d->passwords)
        result.push_back(entry.first);
    return result;
}

void TSession::AddStandardAlias(const std::string &name, const std::string &path)
{
    if (name.empty())
        throw EDatabaseError("An alias needs a name");
    // Checked first, because emplace on an existing key would keep the old path silently.
    if (d->aliases.count(name))
        throw EDatabaseError("Alias '" + name + "' already exists");
    d->aliases.emplace(name, path);
}

bool TSession::IsAlias(const std::string &name) const { return d->aliases.count(name) != 0; }

void TSession::DeleteAlias(const std::string &name) { d->aliases.erase(name); }

std::string TSession::AliasPath(const std::string &name) const
{
    const auto it = d->aliases.find(name);
    return it == d->aliases.end() ? std::string() : it->second;
}

TDatabase *TSession::FindDatabase(const std::string &name) const
{
    const auto it = d->databases.find(name);
    return it == d->databases.end() ? nullptr : it->second;
}

void TSession::DatabaseConnected(TDatabase *database)
{
    const std::string name = database->DatabaseName();
    if (d->databases.count(name))
        throw EDatabaseError("A database named '" + name + "' is already connected");
    d->databases.emplace(name, database);
}

void TSession::DatabaseDisconnected(TDatabase *database)
{
    const auto it = d->databases.find(database->DatabaseName());
    // Erasing only an entry that points at this very database means that one refused for a
    // duplicate name cannot unregister the database already connected under it.
    if (it != d->databases.end() && it->second == database)
        d->databases.erase(it);
}

} // namespace gatehold
