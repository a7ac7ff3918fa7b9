// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// Gatehold demo: the security component as an application uses it. On first
// run it makes its built-in users table in demo-data/ beside the program;
// then the stored component logs the person in before the main window opens.
//
// The table password is a setting: GATEHOLD_DEMO_TABLE_PASSWORD, "demo" when
// unset.

#include "DemoStart.h"

#include <Application.h>
#include <FileNames.h>

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    return RunDemo(gatehold::ExtractFilePath(gatehold::Application->ExeName()));
}
