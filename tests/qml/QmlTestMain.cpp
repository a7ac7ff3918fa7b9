// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// Qt Quick Test's runner for the QML module, with a fixture that makes real
// users tables of every kind before the QML tests run: a table file, a
// shared-login table and a server-secured one on the test program's own
// PostgreSQL server, and a table file whose hashes are slow to check.

#include <SecuredServer.h>
#include <SharedPgServer.h>

#include <gatehold/UsersTableFile.h>

#include <QObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QVariantList>
#include <QVariantMap>
#include <QtQuickTest>

#include <memory>

namespace {

using namespace gatehold;
using namespace gatehold::testing;

const char kTablePassword[] = "t4ble-pw";

// What the QML tests read as `fixture`.
class Fixture : public QObject {
    Q_OBJECT
    // One entry per kind of table: kind, tableDir, tableName, tablePassword,
    // and the users (name, password, level, realName) it holds.
    Q_PROPERTY(QVariantList tables READ tables CONSTANT)
    // A table file whose stored hashes take long to check, with one user.
    Q_PROPERTY(QVariantMap slowTable READ slowTable CONSTANT)

public:
    QVariantList tables() const { return tables_; }
    QVariantMap slowTable() const { return slowTable_; }

    void make()
    {
        if (!tables_.isEmpty())
            return;
        const std::vector<TUserEntry> people = {
            {"master", "Master", "master-pw", 0},
            {"amy", "Pond, Amy", "pw-amy", 3},
            {"zed", "Brown, Zed", "zz", 10},
        };
        const auto users = [](const std::vector<TUserEntry> &rows) {
            QVariantList list;
            for (const TUserEntry &u : rows)
                list << QVariantMap{{"name", QString::fromStdString(u.UserName)},
                                    {"password", QString::fromStdString(u.Password)},
                                    {"level", u.Access},
                                    {"realName", QString::fromStdString(u.RealName)}};
            return list;
        };
        const auto table = [&](const char *kind, const std::string &dir, const std::string &name,
                               const QString &password, const QVariantList &rows) {
            return QVariantMap{{"kind", kind},
                               {"tableDir", QString::fromStdString(dir)},
                               {"tableName", QString::fromStdString(name)},
                               {"tablePassword", password},
                               {"users", rows}};
        };
        const std::string dir = dir_.path().toStdString();
        CreateUsersTable(TTableLocation{dir, "users.db"}, kTablePassword, people, TKdfLimit::Min,
                         TPasswordStorage{true, TKdfLimit::Interactive});
        tables_ << table("file", dir, "users.db", kTablePassword, users(people));

        const std::string shared = SharedPgServer().CreateDatabase();
        CreateUsersTable(TTableLocation{shared, "users"}, kTablePassword, people, TKdfLimit::Min,
                         TPasswordStorage{true, TKdfLimit::Interactive});
        tables_ << table("shared-login", shared, "users", kTablePassword, users(people));

        secured_ = std::make_unique<SecuredUsers>(Staff());
        std::vector<TUserEntry> staff;
        for (const TServerPerson &p : Staff())
            staff.push_back({p.UserName, p.RealName, p.Password, p.Access});
        tables_ << table("server-secured", secured_->Uri(), secured_->Table(), QString(),
                         users(staff));

        // Argon2id at its moderate cost: long enough for a timer to tick many
        // times while a login checks it.
        const std::vector<TUserEntry> slow = {{"slow", "Slow, Sam", "slow-pw", 2}};
        CreateUsersTable(TTableLocation{dir, "slow.db"}, kTablePassword, slow, TKdfLimit::Min,
                         TPasswordStorage{true, TKdfLimit::Moderate});
        slowTable_ = table("file", dir, "slow.db", kTablePassword, users(slow));
    }

private:
    QTemporaryDir dir_;
    std::unique_ptr<SecuredUsers> secured_;
    QVariantList tables_;
    QVariantMap slowTable_;
};

class Setup : public QObject {
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        fixture_.make();
        engine->addImportPath(QStringLiteral(GATEHOLD_QML_IMPORT_DIR));
        engine->rootContext()->setContextProperty(QStringLiteral("fixture"), &fixture_);
    }

private:
    Fixture fixture_;
};

} // namespace

QUICK_TEST_MAIN_WITH_SETUP(gatehold_qml, Setup)

#include "QmlTestMain.moc"
