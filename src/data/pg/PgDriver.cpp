// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// The PostgreSQL engine's driver: it serves libpq URIs, opens their tables
// (checking the password of a protected one), and hands making and
// checking tables to PgSchema.

#include "PgEngine_p.h"

#include "PgSchema_p.h"
#include "PgFunctionView_p.h"
#include "PgTable_p.h"
#include "ServerUri.h"
#include "Session.h"
#include "Verifier_p.h"

#include <sodium.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace gatehold::engine::pg {

namespace {

// The views written through functions that this process has opened, by
// their display name (the server without a login, and the table): a login
// to one of them, opened again as each person, need not read the catalog
// each time. What the server answers decides; this only saves the asking.
class KnownViews {
public:
    std::optional<FunctionView> find(const std::string &name)
    {
        const std::lock_guard lock(mutex_);
        const auto it = views_.find(name);
        return it == views_.end() ? std::nullopt : std::optional<FunctionView>(it->second);
    }
    void keep(const std::string &name, const FunctionView &view)
    {
        const std::lock_guard lock(mutex_);
        views_.insert_or_assign(name, view);
    }
    void forget(const std::string &name)
    {
        const std::lock_guard lock(mutex_);
        views_.erase(name);
    }

private:
    std::mutex mutex_;
    std::map<std::string, FunctionView> views_;
};

KnownViews &knownViews()
{
    static KnownViews views;
    return views;
}

std::unique_ptr<Table> openServerTable(const TableAddress &address, const OpenOptions &options)
{
    if (sodium_init() < 0)
        Raise(TDBErrorCode::IOError, "Cannot start the password library (libsodium)");
    const std::string display = ServerTableName(address.location, address.tableName);
    auto connection = std::make_unique<ServerConnection>(address.location, display,
                                                         options.busyTimeoutMs, address.login);
    if (const std::optional<FunctionView> known = knownViews().find(display)) {
        if (auto table = OpenKnownFunctionView(connection, address.tableName, *known))
            return table;
        knownViews().forget(display);
    }
    ServerLayout layout = ReadLayout(*connection, address.tableName);
    if (layout.functionView) {
        auto table = OpenFunctionView(std::move(connection), address.tableName, layout);
        knownViews().keep(display, *layout.functionView);
        return table;
    }
    if (!options.verified)
        CheckTablePassword(layout.verifier, layout.markedProtected, options.passwords, display);
    auto table = std::make_unique<ServerTable>(
        std::move(connection), address.tableName, layout.rowId, std::move(layout.fields),
        std::move(layout.unique), std::move(layout.verifier), std::move(layout.settings));
    table->SideTablesFound(std::move(layout.sideTables));
    return table;
}

bool isServerTableProtected(const TableAddress &address)
{
    ServerConnection c(address.location, ServerTableName(address.location, address.tableName),
                       Session->BusyTimeout(), address.login);
    // A view written through functions has no verifier: its server checks
    // who opens it.
    const ServerLayout layout = ReadLayout(c, address.tableName);
    return !layout.verifier.empty() || layout.markedProtected;
}

class ServerDriver final : public Driver {
public:
    bool Serves(const std::string &location) const override
    {
        return IsServerUri(location);
    }
    std::string DisplayName(const TableAddress &address) const override
    {
        return ServerTableName(address.location, address.tableName);
    }
    std::string DisplayLocation(const std::string &location) const override
    {
        return ServerUriWithoutPassword(location);
    }
    std::unique_ptr<Table> Open(const TableAddress &address, const OpenOptions &options) override
    {
        return openServerTable(address, options);
    }
    void Create(const TableAddress &address, const TTableDef &definition,
                const std::string &verifier, const std::function<void(Table &)> &fill,
                unsigned /*fileMode: a server table has none*/) override
    {
        CreateServerTable(address, definition, verifier, fill);
    }
    std::vector<std::string> Check(const TableAddress &address, const TTableDef &needs) override
    {
        return CheckServerTable(address, needs);
    }
    bool IsProtected(const TableAddress &address) override
    {
        return isServerTableProtected(address);
    }
    // A server holds tables of every kind: which one a table is, only the
    // opened table tells.
    bool HasFeature(TTableFeature) const override { return true; }
};

} // namespace

} // namespace gatehold::engine::pg

namespace gatehold::engine {

std::shared_ptr<Driver> MakeServerDriver()
{
    return std::make_shared<pg::ServerDriver>();
}

} // namespace gatehold::engine
