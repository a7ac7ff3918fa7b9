#include "Session.h"

#include "Database.h"
#include "DBErrors.h"

namespace gatehold {

namespace {
TSession theSession;
}

TSession *const Session = &theSession;

void TSession::AddPassword(const std::string &password) { ++passwords_[password]; }

void TSession::RemovePassword(const std::string &password)
{
    const auto it = passwords_.find(password);
    if (it != passwords_.end() && --it->second == 0)
        passwords_.erase(it);
}

std::vector<std::string> TSession::Passwords() const
{
    std::vector<std::string> result;
    result.reserve(passwords_.size());
    for (const auto &entry : passwords_)
        result.push_back(entry.first);
    return result;
}

void TSession::AddStandardAlias(const std::string &name, const std::string &path)
{
    if (name.empty())
        throw EDatabaseError("An alias needs a name");
    if (aliases_.count(name))
        throw EDatabaseError("Alias '" + name + "' already exists");
    aliases_.emplace(name, path);
}

bool TSession::IsAlias(const std::string &name) const { return aliases_.count(name) != 0; }

void TSession::DeleteAlias(const std::string &name) { aliases_.erase(name); }

std::string TSession::AliasPath(const std::string &name) const
{
    const auto it = aliases_.find(name);
    return it == aliases_.end() ? std::string() : it->second;
}

TDatabase *TSession::FindDatabase(const std::string &name) const
{
    const auto it = databases_.find(name);
    return it == databases_.end() ? nullptr : it->second;
}

void TSession::DatabaseConnected(TDatabase *database)
{
    const std::string name = database->DatabaseName();
    if (databases_.count(name))
        throw EDatabaseError("A database named '" + name + "' is already connected");
    databases_.emplace(name, database);
}

void TSession::DatabaseDisconnected(TDatabase *database)
{
    const auto it = databases_.find(database->DatabaseName());
    if (it != databases_.end() && it->second == database)
        databases_.erase(it);
}

} // namespace gatehold
