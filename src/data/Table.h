// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

#include "DataSet.h"

#include <optional>
#include <string>
#include <vector>

namespace gatehold {

class TDatabase;
namespace engine {
struct TableAddress;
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

    std::string TableName() const;
    void SetTableName(const std::string &name);
    TTableType TableType() const noexcept;
    void SetTableType(TTableType type);
    std::string DatabaseName() const;
    void SetDatabaseName(const std::string &name);

    // Field names joined by ";": the order of the rows, and the field that
    // FindKey matches (the first). Unknown names raise EDBEngineError
    // (MissingField) when the table is open.
    std::string IndexFieldNames() const;
    void SetIndexFieldNames(const std::string &names);

    // Fields the table must have, with their types, for its use; opening a
    // file that lacks one raises EDBEngineError (MissingField).
    const std::vector<TFieldDef> &FieldDefs() const noexcept;
    void SetFieldDefs(std::vector<TFieldDef> defs);

    // Exact match on the first field of the index in force, among the rows
    // the filter lets through: the row found becomes current; false, and
    // nothing moves, when there is none.
    bool FindKey(const std::string &key);
    bool FindKey(const char *key) { return FindKey(std::string(key)); }
    bool FindKey(long long key);

    // The file that was opened, while the table is open.
    std::string FileName() const;

    // The table's settings, kept with it (in its file, or beside it on the
    // server) apart from its rows: what the engine read at open, and what
    // was written since through this table. A table made without a setting
    // has none. Both raise EDatabaseError when the table is closed, and
    // SetSetting one for a key the engine keeps for itself.
    std::optional<std::string> Setting(const std::string &key) const;
    void SetSetting(const std::string &key, const std::optional<std::string> &value);

private:
    std::unique_ptr<engine::Table> OpenTable() override;
    std::vector<int> OrderFields(const engine::Table &table) const override;
    void TableClosed() noexcept override;
    void CheckInactive(const char *what) const;
    engine::TableAddress ResolveAddress(TDatabase **database) const;

    struct Private;
    std::unique_ptr<Private> const d;
};

} // namespace gatehold
