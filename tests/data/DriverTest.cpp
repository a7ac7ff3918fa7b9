// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// Engines are chosen by the location a database names, through the driver
// registry: a table opens through the driver that serves its location, and
// every other location is the file engine's.

#include "Engine.h"
#include "sqlite/SqliteDriver_p.h"
#include "sqlite/SqliteTableFile_p.h"

#include <Database.h>
#include <Table.h>
#include <TableFile.h>
#include <UsersTable.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace gatehold::engine {
namespace {

// Serves "mirror:" locations, keeping their tables as files in one directory.
class MirrorDriver final : public Driver {
public:
    // Each table of any "mirror:" location is kept as a file named after the table inside this one
    // directory.
    explicit MirrorDriver(std::string directory) : directory_(std::move(directory)) {}

    bool Serves(const std::string &location) const override
    {
        // Uses rfind from position 0 as a prefix test, so "mirror:somewhere" is served here and a
        // plain directory path is left to the file engine.
        return location.rfind("mirror:", 0) == 0;
    }
    std::string DisplayName(const TableAddress &address) const override
    {
        // For "mirror:somewhere" and "users.db" this gives "mirror:somewhere/users.db", the name
        // the test expects FileName() to report.
        return address.location + "/" + address.tableName;
    }
    std::unique_ptr<Table> Open(const TableAddress &address, const OpenOptions &options) override
    {
        // The counters let the test tell which driver did the work for a location.
        ++opened;
        return OpenTable(file(address), options);
    }
    void Create(const TableAddress &address, const TTableDef &definition,
                const std::string &verifier, const std::function<void(Table &)> &fill,
                unsigned fileMode) override
    {
        ++created;
        CreateTableFile(file(address), definition, verifier, fill, fileMode);
    }
    std::vector<std::string> Check(const TableAddress &address, const TTableDef &needs) override
    {
        return CheckTableFile(file(address), needs);
    }
    bool IsProtected(const TableAddress &address) override
    {
        return IsTableFileProtected(file(address));
    }

    int created = 0;

    int opened = 0;

private:
    std::string file(const TableAddress &address) const
    {
        // The location is ignored, so every "mirror:" location shares the directory; this is why
        // the file engine can check, at the plain path, a table that was created through the
        // mirror.
        return directory_ + "/" + address.tableName;
    }

    std::string directory_;
};

TEST(EngineDrivers, ATableOpensThroughTheDriverThatServesItsLocation)
{
    QTemporaryDir dir;
    const std::string directory = dir.path().toStdString();
    auto mirror = std::make_shared<MirrorDriver>(directory);
    // From here on, the registry routes any location this driver serves to it.
    RegisterDriver(mirror);
    // Made, checked and opened through the same driver.
    CreateTable(TTableLocation{"mirror:somewhere", "users.db"}, UsersTableDef(), std::nullopt,
                TKdfLimit::Min);
    EXPECT_EQ(mirror->created, 1);
    EXPECT_TRUE(IsServerLocation("mirror:somewhere"));
    EXPECT_FALSE(IsServerLocation(directory));
    // The file engine finds the mirror's file at the plain path, and finds nothing wrong with it.
    EXPECT_EQ(CheckTable(directory + "/users.db", UsersTableDef()), std::vector<std::string>());

    struct Case {
        std::string path;
        int openedByMirror;
        std::string fileName;
    };
    // The mirror location must open through the mirror exactly once; the plain directory must open
    // through the file engine, leaving the mirror's count at zero.
    const Case cases[] = {
        {"mirror:somewhere", 1, "mirror:somewhere/users.db"},
        {directory, 0, TableFileName(directory, "users.db")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        // The count is reset for each case so that one case's open does not leak into the next.
        mirror->opened = 0;
        TDatabase database;
        database.SetDatabaseName("dbDrivers");
        database.SetDriverName("STANDARD");
        database.Params().Add("PATH=" + c.path);
        database.Open();
        TTable table;
        table.SetDatabaseName("dbDrivers");
        table.SetTableName("users.db");
        table.Open();
        EXPECT_EQ(mirror->opened, c.openedByMirror);
        EXPECT_EQ(table.FileName(), c.fileName);
        // DriverFor must return the mirror exactly when the mirror opened the table.
        EXPECT_EQ(&DriverFor(c.path) == mirror.get(), c.openedByMirror == 1);
    }
}

} // namespace
} // namespace gatehold::engine
