// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "DemoStart.h"

#include "DefaultUsers.h"
#include "DemoWindow.h"

#include <gatehold/Application.h>
#include <gatehold/ComponentStream.h>
#include <gatehold/Dialogs.h>
#include <gatehold/Gatehold.h>

#include <iostream>
#include <memory>

using namespace gatehold;

QString ErrorWithCauses(const std::exception &e)
{
    QString text = QString::fromStdString(e.what());
    try {
        std::rethrow_if_nested(e);
    } catch (const std::exception &cause) {
        text += "\n" + ErrorWithCauses(cause);
    } catch (...) {
        text += "\nUnknown error";
    }
    return text;
}

int RunDemo(const std::string &folder)
{
    if (!qEnvironmentVariableIsSet("GATEHOLD_DEMO_TABLE_PASSWORD"))
        qputenv("GATEHOLD_DEMO_TABLE_PASSWORD", "demo");
    const std::string tablePassword =
        qEnvironmentVariable("GATEHOLD_DEMO_TABLE_PASSWORD").toStdString();
    std::unique_ptr<TComponent> security;
    try {
        const std::string table = folder + "demo-data/users.db";
        if (EnsureDefaultUsersTable(table, tablePassword))
            std::cout << "Made the demo users table " << table << std::endl;
        std::cout << LoginHint(table, tablePassword) << std::endl;
        // Loading logs in (AutoLogin); a login that fails three times or is
        // cancelled asks the program to end.
        security.reset(ReadComponentFile(folder + "security.xml", nullptr));
    } catch (const std::exception &e) {
        // The person started a window program: the reason goes in a box, not
        // only to a terminal he may not be looking at.
        const QString text = ErrorWithCauses(e);
        std::cerr << "gatehold-demo: " << text.toStdString() << std::endl;
        MessageDlg(text.toStdString(), mtError, {mbOK}, 0);
        return 1;
    }
    if (Application->Terminated()) {
        std::cerr << "gatehold-demo: no one logged in." << std::endl;
        return 1;
    }
    DemoWindow window(static_cast<TGatehold &>(*security));
    window.show();
    return Application->Run();
}
