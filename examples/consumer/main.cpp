// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// Uses the installed headers and library the way an application does.

#include <gatehold/Authenticator.h>
#include <gatehold/Component.h>
#include <gatehold/ComponentStream.h>
#include <gatehold/Database.h>
#include <gatehold/DataSource.h>
#include <gatehold/DBErrors.h>
#include <gatehold/Dialogs.h>
#include <gatehold/Gatehold.h>
#include <gatehold/GateholdWidget.h>
#include <gatehold/Gateholdres.h>
#include <gatehold/Session.h>
#include <gatehold/Strings.h>
#include <gatehold/Table.h>
#include <gatehold/TableFile.h>
#include <gatehold/UsersTable.h>

#include <QTemporaryDir>

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

// Exits 1 with a message at the first check that fails, and prints "ok" only when every check
// passes.
int main()
{
    using namespace gatehold;

    const std::string stored = EncryptPassword("master");
    if (DecryptPassword(stored) != "master") {
        std::cerr << "cipher round trip failed\n";
        return 1;
    }
    if (LoadStr(SLoginCaption) != "Access to the system") {
        std::cerr << "string table missing\n";
        return 1;
    }
    TDataModule module;
    module.SetName("Module1");
    module.SetTag(3);
    // The description written from `module` is read back into a new component, which `copy` owns
    // and deletes.
    std::unique_ptr<TComponent> copy(ReadComponent(WriteComponent(module), nullptr));
    if (copy->Name() != "Module1" || copy->Tag() != 3) {
        std::cerr << "description round trip failed\n";
        return 1;
    }

    // A users table in a scratch directory, written and read back.
    QTemporaryDir scratch;
    const std::filesystem::path dir = scratch.path().toStdString();
    CreateTable((dir / "users.db").string(), UsersTableDef(), EncipherPassword("table"),
                TKdfLimit::Min);
    // The session is given the same enciphered password the table was made with, before the table
    // opens.
    Session->AddPassword(EncipherPassword("table"));
    TDatabase database;
    database.SetDatabaseName("dbConsumer");
    database.SetDriverName("STANDARD");
    // The alias "dbConsumer" is pointed at the scratch directory, where users.db was created.
    database.Params().Add("PATH=" + dir.string());
    database.Open();
    TTable table;
    table.SetDatabaseName("dbConsumer");
    table.SetTableName("users.db");
    // Indexing on "User Name" is what lets FindKey below look the row up by user name.
    table.SetIndexFieldNames("User Name");
    table.Open();
    TDataSource source;
    source.SetDataSet(&table);
    table.Insert();
    table.FieldByName("User Name").SetAsString("master");
    table.Post();
    // "Access" is never set on the new row, so this checks that the table fills it with 10 by
    // itself.
    const bool found = table.FindKey("master") && table.FieldByName("Access").AsInteger() == 10;
    // The login rules without a dialog.
    const bool refused = TAuthenticator(table).Attempt("master", "not-this-one").Outcome
                         == TLoginOutcome::InvalidPassword;
    // The database is closed before the component below binds to the same users.db.
    database.Close();
    if (!found || !refused) {
        std::cerr << "users table round trip failed\n";
        return 1;
    }

    // The component bound to the same table; nobody has logged in yet.
    TGatehold security;
    security.SetDatabaseName("dbSecurity");
    security.SetTableDir(dir.string());
    security.SetTablePassword("table");
    security.SetTableName("users.db");
    // With no one logged in, only level 10 may pass: 9 must be refused and 10 allowed.
    if (security.AccessLevelOK(9) || !security.AccessLevelOK(10)) {
        std::cerr << "component binding failed\n";
        return 1;
    }

    std::cout << "ok\n";
    return 0;
}
