#include "Table.h"

#include "Database.h"
#include "DBErrors.h"
#include "Engine.h"
#include "FieldDefs_p.h"
#include "Session.h"
#include "TableFile.h"

namespace gatehold {

engine::Table &data::EngineOf(TTable &table)
{
    return table.EngineTable();
}

TTable::TTable(TComponent *owner) : TDataSet(owner) {}

TTable::~TTable()
{
    // Here, not in the base: the base's destructor no longer reaches TableClosed.
    Close();
}

void TTable::CheckInactive(const char *what) const
{
    if (Active())
        throw EDatabaseError(std::string("Cannot change the ") + what + " of an open table");
}

void TTable::SetTableName(const std::string &name)
{
    if (name == tableName_)
        return;
    CheckInactive("table name");
    tableName_ = name;
}

void TTable::SetTableType(TTableType type)
{
    if (type == tableType_)
        return;
    CheckInactive("table type");
    tableType_ = type;
}

void TTable::SetDatabaseName(const std::string &name)
{
    if (name == databaseName_)
        return;
    CheckInactive("database name");
    databaseName_ = name;
}

void TTable::SetIndexFieldNames(const std::string &names)
{
    if (names == indexFieldNames_)
        return;
    const std::string old = indexFieldNames_;
    indexFieldNames_ = names;
    try {
        OrderChanged();
    } catch (...) {
        indexFieldNames_ = old;
        throw;
    }
}

void TTable::SetFieldDefs(std::vector<TFieldDef> defs)
{
    CheckInactive("field definitions");
    fieldDefs_ = std::move(defs);
}

bool TTable::FindKey(const std::string &key)
{
    return Seek(&key, nullptr);
}

bool TTable::FindKey(long long key)
{
    return Seek(nullptr, &key);
}

std::optional<std::string> TTable::Setting(const std::string &key) const
{
    const auto &settings = EngineTable().Settings();
    const auto it = settings.find(key);
    if (it == settings.end())
        return std::nullopt;
    return it->second;
}

void TTable::SetSetting(const std::string &key, const std::optional<std::string> &value)
{
    EngineTable().WriteSetting(key, value);
}

engine::TableAddress TTable::ResolveAddress(TDatabase **database) const
{
    if (tableName_.empty())
        throw EDatabaseError("Cannot open a table without a table name");
    std::string directory;
    if (TDatabase *connected = Session->FindDatabase(databaseName_)) {
        *database = connected;
        directory = connected->Directory();
    } else if (Session->IsAlias(databaseName_)) {
        directory = Session->AliasPath(databaseName_);
    } else {
        throw EDatabaseError("Cannot open table '" + tableName_ + "': database '" + databaseName_
                             + "' is not connected and is not an alias");
    }
    if (directory.empty())
        throw EDBEngineError(TDBErrorCode::TableNotFound,
                             "Table '" + tableName_ + "' not found: database '" + databaseName_
                                 + "' has no directory (PATH)");
    return {directory, tableName_};
}

std::unique_ptr<engine::Table> TTable::OpenTable()
{
    TDatabase *database = nullptr;
    const engine::TableAddress address = ResolveAddress(&database);
    engine::Driver &driver = engine::DriverFor(address.location);
    const std::string fileName = driver.DisplayName(address);
    auto table = driver.Open(address, {Session->Passwords(), Session->BusyTimeout()});
    for (const TFieldDef &need : fieldDefs_)
        if (const std::string problem = data::FieldProblem(table->Fields(), need); !problem.empty())
            throw EDBEngineError(TDBErrorCode::MissingField, "Table '" + fileName + "': " + problem);
    fileName_ = fileName;
    if (database) {
        database_ = database;
        database_->DataSetOpened(this);
    }
    return table;
}

std::vector<int> TTable::OrderFields(const engine::Table &table) const
{
    std::vector<int> order;
    for (const std::string &name : data::SplitFieldNames(indexFieldNames_)) {
        const int index = data::FindFieldDef(table.Fields(), name);
        if (index < 0)
            throw EDBEngineError(TDBErrorCode::MissingField,
                                 "Table '" + table.FileName() + "' has no field '" + name
                                     + "' for the index '" + indexFieldNames_ + "'");
        order.push_back(index);
    }
    return order;
}

void TTable::TableClosed() noexcept
{
    if (database_)
        database_->DataSetClosed(this);
    database_ = nullptr;
    fileName_.clear();
}

} // namespace gatehold
