// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

/// \file
/// A table file opened under a database name.

#include "DataSet.h"
#include "TableFeatures.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace gatehold {

class TDatabase;
namespace engine {
struct Credentials;
struct TableAddress;
}

/// The kind of table file.
enum TTableType {
    ttDefault, ///< the driver's own kind
    ttParadox, ///< the STANDARD driver's table file
};

/// \brief A table file opened under a database name.
///
/// The file is TableName in the directory of the connected database of that
/// name (or of the alias). TableName, TableType and DatabaseName change only
/// while the table is closed; IndexFieldNames changes at any time and keeps
/// the current row. Opening without a table name, or without a database or
/// alias of that name, raises EDatabaseError; a file that is not there
/// raises EDBEngineError (TableNotFound).
class GATEHOLD_EXPORT TTable : public TDataSet {
    Q_OBJECT

public:
    /// \param owner The component that destroys this one, or null.
    explicit TTable(TComponent *owner = nullptr);
    ~TTable() override;

    /// \return The table's name in its directory.
    std::string TableName() const;
    /// Sets the table's name in its directory.
    /// \throws EDatabaseError while the table is open.
    void SetTableName(const std::string &name);
    /// \return The kind of table file.
    TTableType TableType() const noexcept;
    /// Sets the kind of table file.
    /// \throws EDatabaseError while the table is open.
    void SetTableType(TTableType type);
    /// \return The database or alias whose directory holds the table.
    std::string DatabaseName() const;
    /// Sets the database or alias whose directory holds the table.
    /// \throws EDatabaseError while the table is open.
    void SetDatabaseName(const std::string &name);

    /// \return Field names joined by ";": the order of the rows, and the
    ///         field that FindKey matches (the first).
    std::string IndexFieldNames() const;
    /// Sets the order of the rows, keeping the current row.
    /// \throws EDBEngineError (MissingField) for unknown names when the table
    ///         is open.
    void SetIndexFieldNames(const std::string &names);

    /// \return The fields the table must have, with their types, for its use.
    const std::vector<TFieldDef> &FieldDefs() const noexcept;
    /// Sets the fields the table must have; opening a file that lacks one
    /// raises EDBEngineError (MissingField).
    void SetFieldDefs(std::vector<TFieldDef> defs);

    /// \brief Exact match on the first field of the index in force, among the
    /// rows the filter lets through.
    ///
    /// \return Whether a row was found; it becomes current. False, and
    ///         nothing moves, when there is none.
    bool FindKey(const std::string &key);
    /// \copydoc FindKey(const std::string &)
    bool FindKey(const char *key) { return FindKey(std::string(key)); }
    /// \copydoc FindKey(const std::string &)
    bool FindKey(long long key);

    /// \return The file that was opened, while the table is open.
    std::string FileName() const;

    /// \brief A setting of the table, kept with it (in its file, or beside it
    /// on the server) apart from its rows.
    ///
    /// \return What the engine read at open, or what was written since
    ///         through this table; none for a setting the table was made
    ///         without.
    /// \throws EDatabaseError when the table is closed.
    std::optional<std::string> Setting(const std::string &key) const;
    /// Writes a setting of the table; none removes it.
    /// \throws EDatabaseError when the table is closed, and for a key the
    ///         engine keeps for itself.
    void SetSetting(const std::string &key, const std::optional<std::string> &value);

    /// \brief Runs `writes` as one transaction of the table's storage.
    ///
    /// Every write that `writes` makes to this table, to its settings and to
    /// what is kept beside it (the audit trail, the failed logins) lands, or
    /// none does when `writes` throws. Inside another transaction of the
    /// same table it joins that one. The settings that this object reads
    /// back are not undone with a transaction that fails: read them anew by
    /// opening the table again.
    /// \throws EDatabaseError when the table is closed or the storage refuses
    ///         the transaction, and whatever `writes` throws.
    void Transaction(const std::function<void()> &writes);

    /// \brief What this table can do.
    ///
    /// Open, the table itself answers. Closed, the driver of its location
    /// answers for every table it serves: a server answers yes to what some
    /// of its tables do, and only the opened table tells which kind it is.
    /// \return False, too, when the closed table names no location yet.
    bool HasFeature(TTableFeature feature) const;

    /// \brief Opens the table as a person, with his login to its server as
    /// he typed it.
    ///
    /// The name and password go to the driver as they are, apart from the
    /// location; nothing keeps them once the table is open.
    /// \throws EDBEngineError (LoginRefused) when the server refuses them,
    ///         (NotSupported) for a location without a server to check them,
    ///         and as Open() does.
    void OpenAs(const std::string &user, const std::string &password);
    /// \brief Opens the table as the person `user`, signed on with his
    /// Kerberos ticket (KerberosTicket()): no password is sent.
    /// \throws EDBEngineError (LoginRefused) when the server does not take
    ///         the ticket for him (none, expired, another person's, or a
    ///         server that asks for a password), and as OpenAs() does.
    void OpenWithTicket(const std::string &user);

private:
    void openWith(const engine::Credentials &login);
    std::unique_ptr<engine::Table> OpenTable() override;
    std::vector<int> OrderFields(const engine::Table &table) const override;
    void TableClosed() noexcept override;
    void CheckInactive(const char *what) const;
    engine::TableAddress ResolveAddress(TDatabase **database) const;

    struct Private;
    std::unique_ptr<Private> const d;
};

} // namespace gatehold
