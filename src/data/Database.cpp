#include "Database.h"

#include "DataSet.h"
#include "DBErrors.h"
#include "Session.h"

#include <algorithm>

namespace gatehold {

TDatabase::TDatabase(TComponent *owner) : TComponent(owner) {}

TDatabase::~TDatabase()
{
    SetConnected(false);
}

void TDatabase::SetDriverName(const std::string &name)
{
    if (name == driverName_)
        return;
    if (connected_)
        throw EDatabaseError("Cannot change the driver of connected database '"
                             + databaseName_ + "'");
    driverName_ = name;
}

void TDatabase::SetDatabaseName(const std::string &name)
{
    if (name == databaseName_)
        return;
    if (connected_)
        throw EDatabaseError("Cannot rename connected database '" + databaseName_ + "'");
    databaseName_ = name;
}

void TDatabase::SetConnected(bool connected)
{
    if (connected == connected_)
        return;
    if (!connected) {
        const std::vector<TDataSet *> open = std::move(dataSets_);
        dataSets_.clear();
        for (TDataSet *dataSet : open)
            dataSet->Close();
        Session->DatabaseDisconnected(this);
        connected_ = false;
        return;
    }
    if (databaseName_.empty())
        throw EDatabaseError("Cannot connect a database without a name");
    if (driverName_ != "STANDARD")
        throw EDatabaseError("Database '" + databaseName_ + "': driver '" + driverName_
                             + "' is not supported (only STANDARD)");
    std::string directory = params_.Values("PATH");
    if (directory.empty())
        directory = Session->AliasPath(databaseName_);
    Session->DatabaseConnected(this);
    directory_ = std::move(directory);
    connected_ = true;
}

void TDatabase::DataSetOpened(TDataSet *dataSet)
{
    dataSets_.push_back(dataSet);
}

void TDatabase::DataSetClosed(TDataSet *dataSet) noexcept
{
    dataSets_.erase(std::remove(dataSets_.begin(), dataSets_.end(), dataSet), dataSets_.end());
}

} // namespace gatehold
