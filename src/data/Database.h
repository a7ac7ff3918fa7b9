// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

#include "Component.h"
#include "Strings.h"

#include <memory>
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

    std::string DriverName() const;
    void SetDriverName(const std::string &name); // only while disconnected
    std::string DatabaseName() const;
    void SetDatabaseName(const std::string &name); // only while disconnected
    // "NAME=value" lines; read when connecting.
    TStringList &Params() noexcept;
    const TStringList &Params() const noexcept;

    bool Connected() const noexcept;
    // Connecting needs a name that no other connected database has and the
    // STANDARD driver; it raises EDatabaseError otherwise. Disconnecting
    // closes every dataset opened through the database.
    void SetConnected(bool connected);
    void Open() { SetConnected(true); }
    void Close() { SetConnected(false); }

    // Where the tables are, as of the last connect.
    std::string Directory() const;

    int DataSetCount() const noexcept;
    TDataSet *DataSets(int index) const;

private:
    friend class TTable;
    void DataSetOpened(TDataSet *dataSet);
    void DataSetClosed(TDataSet *dataSet) noexcept;

    struct Private;
    std::unique_ptr<Private> const d;
};

} // namespace gatehold
