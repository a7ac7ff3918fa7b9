#pragma once

#include "Component.h"
#include "Strings.h"

#include <string>
#include <vector>

namespace gatehold {

class TDataSet;

// A connection to a directory of table files. With the driver "STANDARD" the
// directory is the PATH parameter, or, without one, the directory of the alias
// that DatabaseName names. Tables find a connected database by its name.
class GATEHOLD_EXPORT TDatabase : public TComponent {
    Q_OBJECT

public:
    explicit TDatabase(TComponent *owner = nullptr);
    ~TDatabase() override; // disconnects

    std::string DriverName() const { return driverName_; }
    void SetDriverName(const std::string &name); // only while disconnected
    std::string DatabaseName() const { return databaseName_; }
    void SetDatabaseName(const std::string &name); // only while disconnected
    // "NAME=value" lines; read when connecting.
    TStringList &Params() noexcept { return params_; }
    const TStringList &Params() const noexcept { return params_; }

    bool Connected() const noexcept { return connected_; }
    // Connecting needs a name that no other connected database has and the
    // STANDARD driver; it raises EDatabaseError otherwise. Disconnecting
    // closes every dataset opened through the database.
    void SetConnected(bool connected);
    void Open() { SetConnected(true); }
    void Close() { SetConnected(false); }

    // Where the tables are, as of the last connect.
    std::string Directory() const { return directory_; }

    int DataSetCount() const noexcept { return int(dataSets_.size()); }
    TDataSet *DataSets(int index) const { return dataSets_.at(std::size_t(index)); }

private:
    friend class TTable;
    void DataSetOpened(TDataSet *dataSet);
    void DataSetClosed(TDataSet *dataSet) noexcept;

    std::string driverName_;
    std::string databaseName_;
    std::string directory_;
    TStringList params_;
    bool connected_ = false;
    std::vector<TDataSet *> dataSets_;
};

} // namespace gatehold
