// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

/// \file
/// Connections to a directory of table files, by name.

#include "Component.h"
#include "Strings.h"

#include <memory>
#include <string>
#include <vector>

namespace gatehold {

class TDataSet;

/// \brief A connection to a directory of table files.
///
/// With the driver "STANDARD" the directory is the PATH parameter, or, without
/// one, the directory of the alias that DatabaseName names. Tables find a
/// connected database by its name.
class GATEHOLD_EXPORT TDatabase : public TComponent {
    Q_OBJECT

public:
    /// \param owner The component that destroys this one, or null.
    explicit TDatabase(TComponent *owner = nullptr);
    /// Disconnects.
    ~TDatabase() override;

    /// \return The driver's name, "STANDARD" for table files.
    std::string DriverName() const;
    /// Sets the driver; only while disconnected.
    /// \throws EDatabaseError while connected.
    void SetDriverName(const std::string &name);
    /// \return The name that tables find this database by.
    std::string DatabaseName() const;
    /// Sets the name that tables find this database by; only while disconnected.
    /// \throws EDatabaseError while connected.
    void SetDatabaseName(const std::string &name);
    /// \return The "NAME=value" lines, read when connecting.
    TStringList &Params() noexcept;
    /// \return The "NAME=value" lines, read when connecting.
    const TStringList &Params() const noexcept;

    /// \return Whether the database is connected.
    bool Connected() const noexcept;
    /// Connects or disconnects. Disconnecting closes every dataset opened
    /// through the database.
    /// \throws EDatabaseError when connecting without a name, with a name
    ///         that another connected database has, or with a driver other
    ///         than STANDARD.
    void SetConnected(bool connected);
    /// Connects, as SetConnected(true) does.
    void Open() { SetConnected(true); }
    /// Disconnects, as SetConnected(false) does.
    void Close() { SetConnected(false); }

    /// \return Where the tables are, as of the last connect.
    std::string Directory() const;

    /// \return How many datasets are open through the database.
    int DataSetCount() const noexcept;
    /// \return The open dataset at `index`, from 0.
    TDataSet *DataSets(int index) const;

private:
    friend class TTable;
    void DataSetOpened(TDataSet *dataSet);
    void DataSetClosed(TDataSet *dataSet) noexcept;

    struct Private;
    std::unique_ptr<Private> const d;
};

} // namespace gatehold
