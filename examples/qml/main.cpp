// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// A QML application guarded by Gatehold. On its first run it makes its
// users table with one administrator; the QML side (Main.qml) logs the
// person in with the module's login form and guards its functions by level.
//
//   QML_EXAMPLE_TABLE_PASSWORD  protects the users table ("example" when unset)
//   QML_EXAMPLE_ADMIN_PASSWORD  the first administrator's password, used once,
//                               when the table is made ("admin" when unset)

#include <gatehold/Translations.h>
#include <gatehold/UsersTable.h>
#include <gatehold/UsersTableFile.h>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QStandardPaths>

#include <exception>
#include <string>

namespace {

QString Setting(const char *name, const char *fallback)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName("gatehold-qml-example");
    gatehold::InstallTranslator(QLocale::system()); // the form in the person's language

    const QString tablePassword = Setting("QML_EXAMPLE_TABLE_PASSWORD", "example");
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!QFileInfo::exists(dir + "/users.db")) {
        QDir().mkpath(dir);
        try {
            gatehold::CreateUsersTable((dir + "/users.db").toStdString(),
                                       tablePassword.toStdString(),
                                       {{"admin", "Administrator",
                                         Setting("QML_EXAMPLE_ADMIN_PASSWORD", "admin").toStdString(),
                                         gatehold::kStrongestAccess}});
        } catch (const std::exception &e) {
            qCritical("Cannot make the users table: %s", e.what());
            return 1;
        }
    }

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral(GATEHOLD_QML_IMPORT_PATH));
    engine.setInitialProperties({{"tableDir", dir}, {"tablePassword", tablePassword}});
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app,
                     [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/GateholdExample/Main.qml")));
    return app.exec();
}
