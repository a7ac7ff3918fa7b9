// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// Gatehold demo: the security component as an application uses it. On first
// run it makes its built-in users table in demo-data/ beside the program;
// then the stored component logs the person in before the main window opens.
//
// The dialogs and the demo's window speak the system's language where there
// is a catalog for it (LANG=pt_BR.UTF-8, de_DE.UTF-8 or es_ES.UTF-8), English
// otherwise.
//
// The table password is a setting: GATEHOLD_DEMO_TABLE_PASSWORD, "demo" when
// unset.

#include "DemoStart.h"
#include "DemoWindow.h"

#include <gatehold/Application.h>
#include <gatehold/FileNames.h>
#include <gatehold/Translations.h>

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The dialogs in the person's language, where a catalog has it.
    gatehold::InstallTranslator(QLocale::system());
    InstallDemoTranslator(QLocale::system()); // and the demo's own texts
    return RunDemo(gatehold::ExtractFilePath(gatehold::Application->ExeName()));
}
