// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "sqlite/SqliteDriver_p.h"

#include "TableFile.h"
#include "Verifier_p.h"
#include "sqlite/SqliteLayout_p.h"
#include "sqlite/SqliteTable_p.h"
#include "sqlite/SqliteTableFile_p.h"

#include <sodium.h>

#include <filesystem>
#include <utility>

namespace gatehold::engine {

using sqlite::Connection;
using sqlite::Raise;

// Checks the path before SQLite opens it, so a missing path raises TableNotFound and a directory
// raises NotATable. The connection below opens read-write with no create flag.
std::unique_ptr<Table> OpenTable(const std::string &fileName, const OpenOptions &options)
{
    // The error_code overload of status does not throw. When status fails, the file_status it
    // returns does not count as existing, so an unreadable path also raises TableNotFound.
    std::error_code error;
    const auto status = std::filesystem::status(fileName, error);
    if (!std::filesystem::exists(status))
        Raise(TDBErrorCode::TableNotFound, "Table '" + fileName + "' not found");
    if (!std::filesystem::is_regular_file(status))
        Raise(TDBErrorCode::NotATable, "Table '" + fileName + "' is not a file");
    // sodium_init returns 0 on its first run, 1 when it already ran and a negative number on
    // failure, so only a negative result raises. It runs before any password is checked.
    if (sodium_init() < 0)
        Raise(TDBErrorCode::IOError, "Cannot start the password library (libsodium)");

    auto connection = std::make_unique<Connection>(fileName, SQLITE_OPEN_READWRITE,
                                                   options.busyTimeoutMs);
    // ReadLayout raises NotATable for any file that is not a Gatehold table. The unique_ptr closes
    // the connection when that happens.
    sqlite::FileLayout layout = sqlite::ReadLayout(*connection);
    // With options.verified set, the passwords are not looked at here. Otherwise the verifier and
    // the protection mark read from the file decide.
    if (!options.verified)
        CheckTablePassword(layout.verifier, layout.markedProtected, options.passwords, fileName);
    // The table takes ownership of the connection, the fields, the verifier and the settings.
    // markedProtected is only used by the check above.
    return std::make_unique<sqlite::SqliteTable>(std::move(connection), std::move(layout.fields),
                                                 std::move(layout.verifier),
                                                 std::move(layout.settings));
}

namespace {

class FileDriver final : public Driver {
public:
    // Claims every location, which makes this the driver for whatever no other driver takes.
    bool Serves(const std::string &) const override { return true; }
    std::string DisplayName(const TableAddress &address) const override
    {
        return TableFileName(address.location, address.tableName);
    }
    std::unique_ptr<Table> Open(const TableAddress &address, const OpenOptions &options) override
    {
        // A file has no server to check a person's login: taking one would
        // let him in unchecked.
        if (address.login.Given())
            RefuseFeature(DisplayName(address), TTableFeature::PersonalLogins);
        // Opens the same file name that DisplayName reports.
        return OpenTable(DisplayName(address), options);
    }
    void Create(const TableAddress &address, const TTableDef &definition,
                const std::string &verifier, const std::function<void(Table &)> &fill,
                unsigned fileMode) override
    {
        CreateTableFile(DisplayName(address), definition, verifier, fill, fileMode);
    }
    std::vector<std::string> Check(const TableAddress &address, const TTableDef &needs) override
    {
        return CheckTableFile(DisplayName(address), needs);
    }
    bool IsProtected(const TableAddress &address) override
    {
        return IsTableFileProtected(DisplayName(address));
    }
};

} // namespace

std::shared_ptr<Driver> MakeFileDriver()
{
    return std::make_shared<FileDriver>();
}

} // namespace gatehold::engine
