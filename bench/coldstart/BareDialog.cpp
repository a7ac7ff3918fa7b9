// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// The floor of a cold start: a bare QDialog with the login's two edits, as
// an application would make one without the library.

#include "ReadyWatch.h"

#include <QApplication>
#include <QDialog>
#include <QFormLayout>
#include <QLineEdit>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    gatehold::bench::ReadyWatch watch("Login", "Usuario");
    QDialog dialog;
    dialog.setObjectName("Login");
    auto *layout = new QFormLayout(&dialog);
    auto *name = new QLineEdit(&dialog);
    name->setObjectName("Usuario");
    auto *password = new QLineEdit(&dialog);
    password->setObjectName("Senha");
    password->setEchoMode(QLineEdit::Password);
    layout->addRow("User name", name);
    layout->addRow("Password", password);
    name->setFocus();
    return dialog.exec() == QDialog::Accepted ? 0 : 1;
}
