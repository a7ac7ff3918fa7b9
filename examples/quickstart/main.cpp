// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// Quickstart: a small Qt application guarded by Gatehold, to copy and grow.
// On its first run it makes its users table with one administrator; then the
// person logs in, and what he may do follows from his access level.
//
// Two settings, read from the environment so that no secret sits in the code:
//   QUICKSTART_TABLE_PASSWORD  protects the users table ("quickstart" when unset)
//   QUICKSTART_ADMIN_PASSWORD  the first administrator's password, used once,
//                              when the table is made ("admin" when unset)

#include <gatehold/Gatehold.h>
#include <gatehold/Translations.h>
#include <gatehold/UsersTable.h>
#include <gatehold/UsersTableFile.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QStandardPaths>

#include <exception>
#include <string>

namespace {

std::string Setting(const char *name, const char *fallback)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value.toStdString();
}

// The users table in the application's data folder, made on the first run.
QString EnsureUsersTable(const std::string &tablePassword)
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString file = dir + "/users.db";
    if (!QFileInfo::exists(file)) {
        QDir().mkpath(dir);
        gatehold::CreateUsersTable(file.toStdString(), tablePassword,
                                   {{"admin", "Administrator",
                                     Setting("QUICKSTART_ADMIN_PASSWORD", "admin"),
                                     gatehold::kStrongestAccess}});
    }
    return dir;
}

// A function open to `level` and every stronger one. The menu greys it out
// for the others, and it asks again when it runs.
void Guard(QMenu *menu, const QString &text, int level, gatehold::TGatehold &security)
{
    QAction *action = menu->addAction(text, [&security, level, text] {
        if (!security.AccessLevelOK(level))
            return;
        QMessageBox::information(nullptr, text, "Done.");
    });
    action->setEnabled(security.AccessLevelOK(level));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("gatehold-quickstart");
    gatehold::InstallTranslator(QLocale::system()); // the dialogs in the person's language

    gatehold::TGatehold security;
    try {
        const std::string tablePassword = Setting("QUICKSTART_TABLE_PASSWORD", "quickstart");
        security.SetTableDir(EnsureUsersTable(tablePassword).toStdString());
        security.SetTablePassword(tablePassword);
        security.SetTableName("users.db"); // it opens at the login, while its dialog shows
        if (!security.Login())             // up to three tries; false when cancelled
            return 1;
    } catch (const std::exception &e) {
        QMessageBox::critical(nullptr, "Quickstart", QString::fromStdString(e.what()));
        return 1;
    }

    const gatehold::TUser &user = security.CurrentUser();
    QMainWindow window;
    window.setWindowTitle("Quickstart");
    window.setCentralWidget(new QLabel(QString("Logged in as %1, access level %2.")
                                           .arg(QString::fromStdString(user.RealName))
                                           .arg(user.AccessLevel)));

    QMenu *work = window.menuBar()->addMenu("&Work");
    Guard(work, "Daily &report", 5, security);
    Guard(work, "&Close the month", 1, security);

    QMenu *account = window.menuBar()->addMenu("&User");
    account->addAction("Change my &password...", [&security] { security.ChangeUserPassword(); });
    if (security.AccessLevelOK(gatehold::kStrongestAccess))
        account->addAction("&Users...", [&security] { security.UsersAdm(); });
    account->addAction("E&xit", &window, &QWidget::close);

    window.resize(480, 240);
    window.show();
    return app.exec();
}
