#include "Table.h"

#include "Database.h"
#include "DBErrors.h"
#include "Engine.h"
#include "Session.h"
#include "Strings.h"
#include "TableFile.h"


namespace gatehold {

namespace {

int fieldIndex(const engine::Table &table, const std::string &name)
{
    const auto &fields = table.Fields();
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (SameText(fields[i].Name, name))
            return int(i);
    return -1;
}

} // namespace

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

std::string TTable::ResolveFileName(TDatabase **database) const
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
    return TableFileName(directory, tableName_);
}

std::unique_ptr<engine::Table> TTable::OpenTable()
{
    TDatabase *database = nullptr;
    const std::string fileName = ResolveFileName(&database);
    auto table = engine::OpenTable(fileName, {Session->Passwords(), Session->BusyTimeout()});
    for (const TFieldDef &need : fieldDefs_) {
        const int index = fieldIndex(*table, need.Name);
        if (index < 0)
            throw EDBEngineError(TDBErrorCode::MissingField,
                                 "Table '" + fileName + "' lacks the field '" + need.Name + "'");
        const TFieldType type = table->Fields()[std::size_t(index)].DataType;
        if (type != need.DataType)
            throw EDBEngineError(TDBErrorCode::MissingField,
                                 "Table '" + fileName + "': field '" + need.Name + "' holds "
                                     + FieldTypeName(type) + ", not " + FieldTypeName(need.DataType));
    }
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
    if (indexFieldNames_.empty())
        return order;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(indexFieldNames_.find(';', start), indexFieldNames_.size());
        const std::string name = indexFieldNames_.substr(start, end - start);
        const int index = fieldIndex(table, name);
        if (index < 0)
            throw EDBEngineError(TDBErrorCode::MissingField,
                                 "Table '" + table.FileName() + "' has no field '" + name
                                     + "' for the index '" + indexFieldNames_ + "'");
        order.push_back(index);
        if (end == indexFieldNames_.size())
            return order;
        start = end + 1;
    }
}

void TTable::TableClosed() noexcept
{
    if (database_)
        database_->DataSetClosed(this);
    database_ = nullptr;
    fileName_.clear();
}

} // namespace gatehold
