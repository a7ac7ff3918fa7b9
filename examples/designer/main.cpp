// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// A form made in Qt Designer with TGatehold on it: the component and its six
// properties live in MainForm.ui, and uic's code makes it. When the form is
// first shown the component logs the person in (AutoLogin); a failed login
// ends the program. It uses the demo's users table, so run the demo once
// first; the table password is GATEHOLD_DEMO_TABLE_PASSWORD ("demo" when
// unset), which the form names instead of holding it.

#include "ui_MainForm.h"

#include <gatehold/Application.h>
#include <gatehold/Gatehold.h>

#include <QApplication>

using namespace gatehold;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (!qEnvironmentVariableIsSet("GATEHOLD_DEMO_TABLE_PASSWORD"))
        qputenv("GATEHOLD_DEMO_TABLE_PASSWORD", "demo");
    QWidget form;
    Ui::MainForm ui;
    ui.setupUi(&form);
    TGatehold &security = *ui.Security->Component();

    const auto showUser = [&] {
        const TUser &user = security.CurrentUser();
        ui.user->setText(QString("Logged in: %1, access level %2")
                             .arg(QString::fromStdString(user.UserName))
                             .arg(user.AccessLevel));
        ui.administration->setEnabled(security.AccessLevelOK(0));
    };
    QObject::connect(ui.changePassword, &QPushButton::clicked, &form,
                     [&] { Guarded([&] { security.ChangeUserPassword(); }); });
    QObject::connect(ui.administration, &QPushButton::clicked, &form,
                     [&] { Guarded([&] { security.UsersAdm(); }); });

    // Polishing the form applies the last stored value and logs in.
    form.ensurePolished();
    if (Application->Terminated())
        return 1;
    showUser();
    form.show();
    return Application->Run();
}
