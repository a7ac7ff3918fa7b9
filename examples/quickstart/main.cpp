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
#include <QTranslator>

#include <exception>
#include <string>

namespace {

// The quickstart's own texts, from its catalog for the person's language
// (i18n/quickstart_*.ts), English without one.
QString Tr(const char *text)
{
    return QCoreApplication::translate("Quickstart", text);
}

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
        QMessageBox::information(nullptr, text, Tr("Done."));
    });
    action->setData(level);
    action->setEnabled(security.AccessLevelOK(level));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("gatehold-quickstart");
    gatehold::InstallTranslator(QLocale::system()); // the dialogs in the person's language
    QTranslator own; // and the quickstart's own texts
    if (own.load(QLocale::system(), "quickstart", "_", ":/quickstart/i18n"))
        QApplication::installTranslator(&own);

    //! [login]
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
    //! [login]

    const gatehold::TUser &user = security.CurrentUser();
    QMainWindow window;
    window.setWindowTitle("Quickstart");
    auto *who = new QLabel;
    window.setCentralWidget(who);

    QMenu *work = window.menuBar()->addMenu(Tr("&Work"));
    Guard(work, Tr("Daily &report"), 5, security);
    Guard(work, Tr("&Close the month"), 1, security);

    QMenu *account = window.menuBar()->addMenu(Tr("&User"));
    account->addAction(Tr("Change my &password..."), [&security] { security.ChangeUserPassword(); });
    QAction *users = account->addAction(Tr("&Users..."), [&security] { security.UsersAdm(); });
    account->addAction(Tr("E&xit"), &window, &QWidget::close);

    //! [follow]
    // Who is logged in, and what he may do: again whenever an administrator
    // changed or deleted his row in the administration window.
    const auto follow = [&] {
        who->setText(user.UserName.empty()
                         ? Tr("No one is logged in any more.")
                         : Tr("Logged in as %1, access level %2.")
                               .arg(QString::fromStdString(user.RealName))
                               .arg(user.AccessLevel));
        users->setVisible(security.AccessLevelOK(gatehold::kStrongestAccess));
        for (QAction *guarded : work->actions())
            guarded->setEnabled(security.AccessLevelOK(guarded->data().toInt()));
    };
    follow();
    QObject::connect(&security, &gatehold::TGatehold::currentUserChanged, &window, follow);
    //! [follow]

    window.resize(480, 240);
    window.show();
    return app.exec();
}
