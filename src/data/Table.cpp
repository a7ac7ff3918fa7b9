// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "Table.h"

#include "Database.h"
#include "DBErrors.h"
#include "DataSet_p.h"
#include "Engine.h"
#include "FieldDefs_p.h"
#include "Session.h"
#include "TableFile.h"

namespace gatehold {

// Hands code outside TTable the engine table behind `table`, by way of TDataSetAccess.
engine::Table &data::EngineOf(TTable &table)
{
    return TDataSetAccess::EngineTable(table);
}

// The table's state. The engine-side fields are set only by a successful OpenTable and reset by
// TableClosed, so `database` is non-null only while the table is open through a connected
// TDatabase. `login` points at a caller's Credentials only for the length of one openWith call.
struct GATEHOLD_NO_EXPORT TTable::Private {
    std::string tableName;
    std::string databaseName;
    std::string indexFieldNames;
    std::string fileName;
    TTableType tableType = ttDefault;
    std::vector<TFieldDef> fieldDefs;
    TDatabase *database = nullptr; // the connection it was opened through
    const engine::Credentials *login = nullptr; // during OpenAs only
};

TTable::TTable(TComponent *owner) : TDataSet(owner), d(std::make_unique<Private>()) {}

std::string TTable::TableName() const { return d->tableName; }
TTableType TTable::TableType() const noexcept { return d->tableType; }
std::string TTable::DatabaseName() const { return d->databaseName; }
std::string TTable::IndexFieldNames() const { return d->indexFieldNames; }
const std::vector<TFieldDef> &TTable::FieldDefs() const noexcept { return d->fieldDefs; }
std::string TTable::FileName() const { return d->fileName; }

TTable::~TTable()
{
    // Here, not in the base: the base's destructor no longer reaches TableClosed.
    Close();
}

// Any setter that must not run while the table is open calls this. For example, what = "table
// name" gives the message "Cannot change the table name of an open table".
void TTable::CheckInactive(const char *what) const
{
    if (Active())
        throw EDatabaseError(std::string("Cannot change the ") + what + " of an open table");
}

void TTable::SetTableName(const std::string &name)
{
    // Setting the current value returns before the check, so assigning the same name to an open
    // table does not throw.
    if (name == d->tableName)
        return;
    CheckInactive("table name");
    d->tableName = name;
}

void TTable::SetTableType(TTableType type)
{
    if (type == d->tableType)
        return;
    CheckInactive("table type");
    d->tableType = type;
}

void TTable::SetDatabaseName(const std::string &name)
{
    if (name == d->databaseName)
        return;
    CheckInactive("database name");
    d->databaseName = name;
}

void TTable::SetIndexFieldNames(const std::string &names)
{
    if (names == d->indexFieldNames)
        return;
    // The new names are stored before OrderChanged runs, since OrderFields reads them from `d`. If
    // OrderChanged throws, for instance MissingField for an unknown name, the old names are
    // restored and the error passes on, so the property never keeps names that were refused.
    const std::string old = d->indexFieldNames;
    d->indexFieldNames = names;
    try {
        OrderChanged();
    } catch (...) {
        d->indexFieldNames = old;
        throw;
    }
}

void TTable::SetFieldDefs(std::vector<TFieldDef> defs)
{
    // There is no equal-value shortcut here, so this throws while the table is open even when the
    // definitions are unchanged.
    CheckInactive("field definitions");
    d->fieldDefs = std::move(defs);
}

bool TTable::FindKey(const std::string &key)
{
    // Seek is given exactly one non-null pointer, and that pointer tells it which kind of key to
    // match.
    return Seek(&key, nullptr);
}

bool TTable::FindKey(long long key)
{
    return Seek(nullptr, &key);
}

std::optional<std::string> TTable::Setting(const std::string &key) const
{
    const auto &settings = EngineTable().Settings();
    // A key that the engine's settings map lacks gives no value rather than an empty string.
    const auto it = settings.find(key);
    if (it == settings.end())
        return std::nullopt;
    return it->second;
}

void TTable::SetSetting(const std::string &key, const std::optional<std::string> &value)
{
    EngineTable().WriteSetting(key, value);
}

void TTable::Transaction(const std::function<void()> &writes)
{
    EngineTable().Transaction(writes);
}

bool TTable::HasFeature(TTableFeature feature) const
{
    if (Active())
        return EngineTable().HasFeature(feature);
    // While closed, the address is worked out without opening anything, and the database it finds
    // is thrown away. An EDatabaseError while resolving, such as an empty table name or an unknown
    // database, counts as "no".
    TDatabase *database = nullptr;
    engine::TableAddress address;
    try {
        address = ResolveAddress(&database);
    } catch (const EDatabaseError &) {
        return false;
    }
    return engine::DriverFor(address.location).HasFeature(feature);
}

void TTable::OpenAs(const std::string &user, const std::string &password)
{
    openWith({user, password});
}

void TTable::OpenWithTicket(const std::string &user)
{
    // A ticket login sends an empty password, with the third member of Credentials set to true.
    openWith({user, {}, true});
}

void TTable::openWith(const engine::Credentials &login)
{
    CheckInactive("login");
    // `login` points at the caller's temporary only while Open runs, and is cleared on success and
    // on failure alike. This way a later plain Open() does not reuse it and the pointer never
    // outlives the credentials.
    d->login = &login;
    try {
        Open();
    } catch (...) {
        d->login = nullptr;
        throw;
    }
    d->login = nullptr;
}

engine::TableAddress TTable::ResolveAddress(TDatabase **database) const
{
    if (d->tableName.empty())
        throw EDatabaseError("Cannot open a table without a table name");
    std::string directory;
    // A connected database takes precedence over an alias of the same name. Only the connected
    // case fills `*database`. For example, an unconnected alias whose path is "/srv/data" gives
    // {"/srv/data", tableName}.
    if (TDatabase *connected = Session->FindDatabase(d->databaseName)) {
        *database = connected;
        directory = connected->Directory();
    } else if (Session->IsAlias(d->databaseName)) {
        directory = Session->AliasPath(d->databaseName);
    } else {
        throw EDatabaseError("Cannot open table '" + d->tableName + "': database '" + d->databaseName
                             + "' is not connected and is not an alias");
    }
    if (directory.empty())
        throw EDBEngineError(TDBErrorCode::TableNotFound,
                             "Table '" + d->tableName + "' not found: database '" + d->databaseName
                                 + "' has no directory (PATH)");
    return {directory, d->tableName};
}

std::unique_ptr<engine::Table> TTable::OpenTable()
{
    TDatabase *database = nullptr;
    engine::TableAddress address = ResolveAddress(&database);
    // The order matters: every field definition is checked before fileName is set and the table is
    // registered with its database. A failed check therefore throws with nothing registered, and
    // the engine table is released along with the error.
    if (d->login)
        address.login = *d->login;
    engine::Driver &driver = engine::DriverFor(address.location);
    const std::string fileName = driver.DisplayName(address);
    auto table = driver.Open(address, {Session->Passwords(), Session->BusyTimeout()});
    for (const TFieldDef &need : d->fieldDefs)
        if (const std::string problem = data::FieldProblem(table->Fields(), need); !problem.empty())
            throw EDBEngineError(TDBErrorCode::MissingField, "Table '" + fileName + "': " + problem);
    d->fileName = fileName;
    if (database) {
        d->database = database;
        d->database->DataSetOpened(this);
    }
    return table;
}

// Maps each name in IndexFieldNames to its position in the engine's fields, in the given order.
// For example, "Name;Id" over the fields [Id, Name] gives {1, 0}. Empty names give an empty order.
std::vector<int> TTable::OrderFields(const engine::Table &table) const
{
    std::vector<int> order;
    for (const std::string &name : data::SplitFieldNames(d->indexFieldNames)) {
        const int index = data::FindFieldDef(table.Fields(), name);
        if (index < 0)
            throw EDBEngineError(TDBErrorCode::MissingField,
                                 "Table '" + table.FileName() + "' has no field '" + name
                                     + "' for the index '" + d->indexFieldNames + "'");
        order.push_back(index);
    }
    return order;
}

// Undoes what OpenTable registered. It is noexcept because it also runs from the destructor by way
// of Close.
void TTable::TableClosed() noexcept
{
    if (d->database)
        d->database->DataSetClosed(this);
    d->database = nullptr;
    d->fileName.clear();
}

} // namespace gatehold
