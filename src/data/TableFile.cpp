// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// Tables wherever they lie: the public functions of TableFile.h that make,
// check and copy a table through the driver that serves its location.

#include "TableFile.h"

#include "DBErrors.h"
#include "Engine.h"
#include "FieldDefs_p.h"
#include "Session.h"
#include "Table.h"
#include "TableRules_p.h"
#include "Verifier_p.h"
#include "sqlite/SqliteTableFile_p.h"

#include <filesystem>

namespace gatehold {

namespace {

// Carries the location, the name, and the login's user and password into the engine's address. The
// ticket member of Credentials keeps its default.
engine::TableAddress addressOf(const TTableLocation &table)
{
    return {table.Location, table.TableName, {table.Login.User, table.Login.Password}};
}

// Hands a table that is still being made to the caller as the engine has
// it open, since nobody else can open it yet.
class BorrowedTable final : public engine::Table {
public:
    // The reference is not owned. In CreateTable the wrapper lives only inside the write callback,
    // while the engine table it forwards to stays open.
    explicit BorrowedTable(engine::Table &table) : table_(table) {}
    const std::string &FileName() const override { return table_.FileName(); }
    const std::vector<TFieldDef> &Fields() const override { return table_.Fields(); }
    std::unique_ptr<engine::Query> Prepare(const std::vector<int> &order,
                                           const data::FilterNode *filter) override
    {
        return table_.Prepare(order, filter);
    }
    std::optional<engine::Row> Fetch(std::int64_t rowId) override { return table_.Fetch(rowId); }
    std::int64_t Insert(const std::vector<engine::Value> &values) override
    {
        return table_.Insert(values);
    }
    void Update(std::int64_t rowId, const engine::Row &original,
                const std::vector<engine::Value> &values) override
    {
        table_.Update(rowId, original, values);
    }
    void Delete(std::int64_t rowId) override { table_.Delete(rowId); }
    void Transaction(const std::function<void()> &writes) override { table_.Transaction(writes); }
    const std::string &Verifier() const override { return table_.Verifier(); }
    const std::map<std::string, std::string> &Settings() const override
    {
        return table_.Settings();
    }
    void WriteSetting(const std::string &key, const std::optional<std::string> &value) override
    {
        table_.WriteSetting(key, value);
    }
    engine::SideTable &Side(const engine::SideTableDef &definition) override
    {
        return table_.Side(definition);
    }
    void Hold(const std::string &scope, const std::string &key) override
    {
        table_.Hold(scope, key);
    }

private:
    engine::Table &table_;
};

// A TTable whose OpenTable wraps the table the driver is making, instead of resolving a name and
// database. This is why fill gets a working dataset with no TableName or DatabaseName set.
class TTableBeingMade final : public TTable {
public:
    explicit TTableBeingMade(engine::Table &table) : table_(table) {}
    ~TTableBeingMade() override { Close(); }

protected:
    std::unique_ptr<engine::Table> OpenTable() override
    {
        return std::make_unique<BorrowedTable>(table_);
    }

private:
    engine::Table &table_;
};

} // namespace

std::string TableFileName(const std::string &directory, const std::string &tableName)
{
    // For example, ("data", "users") gives "data/users.db". "users.tbl" keeps its own extension.
    std::filesystem::path file(tableName);
    if (!file.has_extension())
        file += ".db";
    return (std::filesystem::path(directory) / file).string();
}

std::string_view KdfLimitName(TKdfLimit limit)
{
    switch (limit) {
    case TKdfLimit::Min: return "min";
    // Interactive breaks out of the switch to the shared return, which also answers values outside
    // the enum.
    case TKdfLimit::Interactive: break;
    case TKdfLimit::Moderate: return "moderate";
    }
    return "interactive";
}

TTableLocation TableFileLocation(const std::string &fileName)
{
    const std::filesystem::path file(fileName);
    // For example, "/srv/u.db" gives {"/srv", "u.db"} with an empty Login.
    return {file.parent_path().string(), file.filename().string()};
}

bool IsServerLocation(const std::string &location)
{
    // A location counts as a server when its driver differs from the one an empty location gets.
    return &engine::DriverFor(location) != &engine::DriverFor(std::string());
}

std::string LocationDisplayName(const std::string &location)
{
    return engine::DriverFor(location).DisplayLocation(location);
}

std::string TableDisplayName(const TTableLocation &table)
{
    return engine::DriverFor(table.Location).DisplayName(addressOf(table));
}

void CreateTable(const TTableLocation &table, const TTableDef &definition,
                 const std::optional<TEncipheredPassword> &password, TKdfLimit kdf,
                 const std::function<void(TTable &)> &fill, unsigned fileMode)
{
    engine::Driver &driver = engine::DriverFor(table.Location);
    // The definition is checked before the driver is asked to create anything. Without a password
    // the verifier is an empty string.
    engine::CheckDefinition(driver.DisplayName(addressOf(table)), definition);
    const std::string verifier = password ? engine::MakeVerifier(password->Bytes(), kdf) : std::string();
    std::function<void(engine::Table &)> write;
    if (fill)
        write = [&](engine::Table &made) {
            TTableBeingMade dataset(made);
            dataset.Open();
            made.Transaction([&] { fill(dataset); });
        };
    driver.Create(addressOf(table), definition, verifier, write, fileMode);
}

void CreateTable(const std::string &fileName, const TTableDef &definition,
                 const std::optional<TEncipheredPassword> &password, TKdfLimit kdf,
                 unsigned fileMode)
{
    // The file overload bypasses DriverFor, takes the name exactly as given, and passes no fill
    // callback.
    engine::CheckDefinition(fileName, definition);
    engine::CreateTableFile(fileName, definition,
                            password ? engine::MakeVerifier(password->Bytes(), kdf) : std::string(), {},
                            fileMode);
}

std::vector<std::string> CheckTable(const TTableLocation &table, const TTableDef &needs)
{
    return engine::DriverFor(table.Location).Check(addressOf(table), needs);
}

std::vector<std::string> CheckTable(const std::string &fileName, const TTableDef &needs)
{
    return engine::CheckTableFile(fileName, needs);
}

bool IsTableProtected(const TTableLocation &table)
{
    // The location's driver answers. The file overload below asks the engine about the file
    // directly.
    return engine::DriverFor(table.Location).IsProtected(addressOf(table));
}

bool IsTableProtected(const std::string &fileName)
{
    return engine::IsTableFileProtected(fileName);
}

long long CopyTable(const TTableLocation &from, const TTableLocation &to,
                    const TTableDef &definition, unsigned fileMode)
{
    // The source is checked first. With three problems, the message gives the first one plus "
    // (and 2 more problems)".
    engine::Driver &source = engine::DriverFor(from.Location);
    // A damaged row (an empty value where the copy has a default) would
    // come out changed: a missing password as an empty one.
    if (const std::vector<std::string> problems = source.Check(addressOf(from), definition);
        !problems.empty())
        throw EDatabaseError("Cannot copy table '" + source.DisplayName(addressOf(from))
                             + "': " + problems.front()
                             + (problems.size() > 1 ? " (and " + std::to_string(problems.size() - 1)
                                                          + " more problems)"
                                                    : std::string()));
    auto original = source.Open(addressOf(from), {Session->Passwords(), Session->BusyTimeout()});
    std::vector<int> columns; // where each field of `definition` is in `from`
    for (const TFieldDef &field : definition.Fields) {
        const int at = data::FindFieldDef(original->Fields(), field.Name);
        if (at < 0)
            throw EDBEngineError(TDBErrorCode::MissingField,
                                 "Table '" + original->FileName() + "' has no field '"
                                     + field.Name + "'");
        columns.push_back(at);
    }
    long long copied = 0;
    engine::DriverFor(to.Location)
        .Create(addressOf(to), definition, original->Verifier(), [&](engine::Table &made) {
            made.Transaction([&] {
                for (const auto &[key, value] : original->Settings())
                    made.WriteSetting(key, value);
                // In row id order, so that ids are given out as they were.
                constexpr std::int64_t kBlock = 1000;
                // An empty order and no filter. Each block of up to 1000 rows is fetched by
                // passing the previous block's last row, and the loop ends when a fetch comes back
                // empty.
                auto all = original->Prepare({}, nullptr);
                std::vector<engine::Row> rows = all->Range(nullptr, true, 0, kBlock);
                while (!rows.empty()) {
                    for (const engine::Row &row : rows) {
                        std::vector<engine::Value> values;
                        for (const int at : columns)
                            values.push_back(row.values[std::size_t(at)]);
                        made.Insert(values);
                        ++copied;
                    }
                    // A copy of the block's last row, passed to Range as the point where the next
                    // block starts.
                    const engine::Row last = rows.back();
                    rows = all->Range(&last, true, 0, kBlock);
                }
            });
        }, fileMode);
    return copied;
}

} // namespace gatehold
