// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// A cold start through the library, bound in code as a program's own code
// binds it: the component's properties set one by one (the table password
// from the environment, COLDSTART_TABLE_PASSWORD), then Login().

#include "ReadyWatch.h"

#include <Exceptions.h>
#include <Gatehold.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const char *password = std::getenv("COLDSTART_TABLE_PASSWORD");
    if (argc != 2 || !password) {
        std::fprintf(stderr, "usage: COLDSTART_TABLE_PASSWORD=... %s TABLE-DIRECTORY\n", argv[0]);
        return 2;
    }
    gatehold::bench::ReadyWatch watch("Login", "Usuario");
    try {
        gatehold::TGatehold security;
        security.SetName("Security");
        security.SetDatabaseName("dbColdStart");
        security.SetTableDir(argv[1]);
        security.SetTablePassword(password);
        security.SetTableName("users.db");
        security.Login();
    } catch (const gatehold::Exception &e) {
        std::fprintf(stderr, "%s\n", e.Message().c_str());
        return 1;
    }
    std::fprintf(stderr, "the login dialog ended before it was ready\n");
    return 1;
}
