// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// Uses the installed core headers and library the way a headless program
// (a server job, a setup script's helper) does.

#include <gatehold/Database.h>
#include <gatehold/Exceptions.h>
#include <gatehold/PasswordCipher.h>
#include <gatehold/Session.h>
#include <gatehold/Table.h>
#include <gatehold/TableFile.h>
#include <gatehold/UsersTable.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <filesystem>
#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    using namespace gatehold;
    QCoreApplication app(argc, argv);

    QTemporaryDir scratch;
    const std::filesystem::path dir = scratch.path().toStdString();
    // The table is created under the enciphered password "table" with the lowest KDF limit. The
    // same enciphered password is handed to Session so that opening the table below can use it.
    CreateTable((dir / "users.db").string(), UsersTableDef(), EncipherPassword("table"),
                TKdfLimit::Min);
    Session->AddPassword(EncipherPassword("table"));
    TDatabase database;
    database.SetDatabaseName("dbCore");
    database.SetDriverName("STANDARD");
    // PATH names the scratch directory, in which the table name "users.db" is then found.
    database.Params().Add("PATH=" + dir.string());
    database.Open();
    TTable table;
    table.SetDatabaseName("dbCore");
    table.SetTableName("users.db");
    // Indexing on "User Name" makes FindKey look up by that field, reading back the row just
    // posted.
    table.SetIndexFieldNames("User Name");
    table.Open();
    table.Insert();
    table.FieldByName("User Name").SetAsString("master");
    table.Post();
    const bool found = table.FindKey("master");
    // The database is closed before the result is reported; QTemporaryDir removes the directory
    // when main returns.
    database.Close();
    if (!found) {
        std::cerr << "users table round trip failed\n";
        return 1;
    }
    std::cout << "ok\n";
    return 0;
}
