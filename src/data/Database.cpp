// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "Database.h"

#include "DataSet.h"
#include "DBErrors.h"
#include "Session.h"

#include <algorithm>

namespace gatehold {

struct GATEHOLD_NO_EXPORT TDatabase::Private {
    std::string driverName;
    std::string databaseName;
    std::string directory;
    TStringList params;
    bool connected = false;
    // The datasets open through this database: DataSetOpened adds each one, DataSetClosed takes it
    // off, and disconnecting closes every one.
    std::vector<TDataSet *> dataSets;
};

TDatabase::TDatabase(TComponent *owner) : TComponent(owner), d(std::make_unique<Private>()) {}

TDatabase::~TDatabase()
{
    // Closes every open dataset and tells Session; nothing happens when it was never connected.
    SetConnected(false);
}

std::string TDatabase::DriverName() const { return d->driverName; }
std::string TDatabase::DatabaseName() const { return d->databaseName; }
TStringList &TDatabase::Params() noexcept { return d->params; }
const TStringList &TDatabase::Params() const noexcept { return d->params; }
bool TDatabase::Connected() const noexcept { return d->connected; }
std::string TDatabase::Directory() const { return d->directory; }
int TDatabase::DataSetCount() const noexcept { return int(d->dataSets.size()); }
// at() throws std::out_of_range for an index outside 0 to DataSetCount() - 1.
TDataSet *TDatabase::DataSets(int index) const { return d->dataSets.at(std::size_t(index)); }

void TDatabase::SetDriverName(const std::string &name)
{
    if (name == d->driverName)
        return;
    // A same-named driver passes even while connected, since the equality check comes first.
    if (d->connected)
        throw EDatabaseError("Cannot change the driver of connected database '"
                             + d->databaseName + "'");
    d->driverName = name;
}

void TDatabase::SetDatabaseName(const std::string &name)
{
    if (name == d->databaseName)
        return;
    if (d->connected)
        throw EDatabaseError("Cannot rename connected database '" + d->databaseName + "'");
    d->databaseName = name;
}

void TDatabase::SetConnected(bool connected)
{
    if (connected == d->connected)
        return;
    if (!connected) {
        // The list is moved out before closing, so a Close() that calls DataSetClosed erases from
        // the member and not from the copy being walked.
        const std::vector<TDataSet *> open = std::move(d->dataSets);
        // A moved-from vector is valid but unspecified; clear() makes sure it is empty.
        d->dataSets.clear();
        for (TDataSet *dataSet : open)
            dataSet->Close();
        Session->DatabaseDisconnected(this);
        d->connected = false;
        return;
    }
    if (d->databaseName.empty())
        throw EDatabaseError("Cannot connect a database without a name");
    // Only the exact text "STANDARD" passes; an empty driver name is refused too.
    if (d->driverName != "STANDARD")
        throw EDatabaseError("Database '" + d->databaseName + "': driver '" + d->driverName
                             + "' is not supported (only STANDARD)");
    std::string directory = d->params.Values("PATH");
    // PATH wins; the alias's directory is looked up only when PATH is absent or empty.
    if (directory.empty())
        directory = Session->AliasPath(d->databaseName);
    // Session hears of it before anything changes here, so if it throws, the directory and the
    // flag stay as they were.
    Session->DatabaseConnected(this);
    d->directory = std::move(directory);
    d->connected = true;
}

void TDatabase::DataSetOpened(TDataSet *dataSet)
{
    d->dataSets.push_back(dataSet);
}

void TDatabase::DataSetClosed(TDataSet *dataSet) noexcept
{
    // Drops every entry equal to dataSet; one that is not in the list leaves it unchanged.
    d->dataSets.erase(std::remove(d->dataSets.begin(), d->dataSets.end(), dataSet), d->dataSets.end());
}

} // namespace gatehold
