#pragma once

#include "DataSet.h"

#include <optional>
#include <string>
#include <vector>

namespace gatehold {

class TDatabase;
namespace engine {
class Table;
struct TableAddress;
}
class TTable;
namespace data {
// The open engine table under `table`, for the code beside the data layer
// that keeps its own state with a table (side tables, holds, transactions).
// Raises EDatabaseError when the table is closed.
engine::Table &EngineOf(TTable &table);
}

enum TTableType {
    ttDefault,
    ttParadox, // the STANDARD driver's table file
};

// A table file opened under a database name: the file is TableName in the
// directory of the connected database of that name (or of the alias).
// TableName, TableType and DatabaseName change only while the table is
// closed; IndexFieldNames changes at any time and keeps the current row.
class GATEHOLD_EXPORT TTable : public TDataSet {
    Q_OBJECT

public:
    explicit TTable(TComponent *owner = nullptr);
    ~TTable() override;

    std::string TableName() const { return tableName_; }
    void SetTableName(const std::string &name);
    TTableType TableType() const noexcept { return tableType_; }
    void SetTableType(TTableType type);
    std::string DatabaseName() const { return databaseName_; }
    void SetDatabaseName(const std::string &name);

    // Field names joined by ";": the order of the rows, and the field that
    // FindKey matches (the first). Unknown names raise EDBEngineError
    // (MissingField) when the table is open.
    std::string IndexFieldNames() const { return indexFieldNames_; }
    void SetIndexFieldNames(const std::string &names);

    // Fields the table must have, with their types, for its use; opening a
    // file that lacks one raises EDBEngineError (MissingField).
    const std::vector<TFieldDef> &FieldDefs() const noexcept { return fieldDefs_; }
    void SetFieldDefs(std::vector<TFieldDef> defs);

    // Exact match on the first field of the index in force, among the rows
    // the filter lets through: the row found becomes current; false, and
    // nothing moves, when there is none.
    bool FindKey(const std::string &key);
    bool FindKey(const char *key) { return FindKey(std::string(key)); }
    bool FindKey(long long key);

    // The file that was opened, while the table is open.
    std::string FileName() const { return fileName_; }

    // The table's settings, kept with it (in its file, or beside it on the
    // server) apart from its rows: what the engine read at open, and what
    // was written since through this table. A table made without a setting
    // has none. Both raise EDatabaseError when the table is closed, and
    // SetSetting one for a key the engine keeps for itself.
    std::optional<std::string> Setting(const std::string &key) const;
    void SetSetting(const std::string &key, const std::optional<std::string> &value);

protected:
    friend engine::Table &data::EngineOf(TTable &table);

    std::unique_ptr<engine::Table> OpenTable() override;
    std::vector<int> OrderFields(const engine::Table &table) const override;
    void TableClosed() noexcept override;

private:
    void CheckInactive(const char *what) const;
    engine::TableAddress ResolveAddress(TDatabase **database) const;

    std::string tableName_;
    std::string databaseName_;
    std::string indexFieldNames_;
    std::string fileName_;
    TTableType tableType_ = ttDefault;
    std::vector<TFieldDef> fieldDefs_;
    TDatabase *database_ = nullptr; // the connection it was opened through
};

} // namespace gatehold
