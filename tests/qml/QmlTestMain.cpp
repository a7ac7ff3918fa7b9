// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// Qt Quick Test's runner for the QML module, with a fixture that makes real
// users tables of every kind before the QML tests run: a table file, a
// shared-login table and a server-secured one on the test program's own
// PostgreSQL server, and a table file whose hashes are slow to check. Each
// of the three has passwords that expire after 30 days, warned about 10
// days ahead: eve's is 31 days old, wes's and wyn's 25.

#include <KerberosRealm.h>
#include <PgServer.h>
#include <SecuredServer.h>
#include <SharedPgServer.h>

#include <gatehold/Database.h>
#include <gatehold/Gateholdres.h>
#include <gatehold/PasswordCipher.h>
#include <gatehold/SecuredUsersTable.h>
#include <gatehold/SessionPassword.h>
#include <gatehold/Strings.h>
#include <gatehold/Table.h>
#include <gatehold/UsersTable.h>
#include <gatehold/UsersTableFile.h>

#include <QObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QVariantList>
#include <QVariantMap>
#include <QtQuickTest>

#include <chrono>
#include <memory>
#include <stdexcept>

namespace {

using namespace gatehold;
using namespace gatehold::testing;

const char kTablePassword[] = "t4ble-pw";
const char kGiven[] = "Given-by-master-1";
const TPasswordPolicy kExpiring{8, 128, 30, 10};
// How old each aged password is, in days.
const std::pair<const char *, int> kAged[] = {{"eve", 31}, {"wes", 25}, {"wyn", 25}};

// What the QML tests read as `fixture`.
class Fixture : public QObject {
    Q_OBJECT
    // One entry per kind of table: kind, tableDir, tableName, tablePassword,
    // and the users (name, password, level, realName) it holds.
    Q_PROPERTY(QVariantList tables READ tables CONSTANT)
    // A table file whose stored hashes take long to check, with one user.
    Q_PROPERTY(QVariantMap slowTable READ slowTable CONSTANT)
    // A server-secured table on a server that takes Kerberos tickets from
    // the members of its directory role, amy (level 3) holding one; or
    // `skipped`, saying why there is none.
    Q_PROPERTY(QVariantMap signOnTable READ signOnTable CONSTANT)

public:
    QVariantList tables() const { return tables_; }
    QVariantMap slowTable() const { return slowTable_; }
    QVariantMap signOnTable() const { return signOnTable_; }
    // amy's ticket goes: nobody holds one from then on.
    Q_INVOKABLE void dropTicket() { realm_->Kdestroy(); }

    void make()
    {
        if (!tables_.isEmpty())
            return;
        const std::vector<TUserEntry> people = {
            {"master", "Master", "master-pw", 0},
            {"amy", "Pond, Amy", "pw-amy", 3},
            {"zed", "Brown, Zed", "zz", 10},
            {"pat", "Pat, Pat", "Pat-start-1", 4},
            {"tim", "Tim, Tim", kGiven, 6},
            {"tia", "Tia, Tia", kGiven, 6},
            {"eve", "Eve, Eve", "Eve-start-1", 5},
            {"wes", "Wes, Wes", "Wes-start-1", 5},
            {"wyn", "Wyn, Wyn", "Wyn-start-1", 5},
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
        giveTemporary(dir, "users.db");
        tables_ << table("file", dir, "users.db", kTablePassword, users(people));

        const std::string shared = SharedPgServer().CreateDatabase();
        CreateUsersTable(TTableLocation{shared, "users"}, kTablePassword, people, TKdfLimit::Min,
                         TPasswordStorage{true, TKdfLimit::Interactive});
        giveTemporary(shared, "users");
        tables_ << table("shared-login", shared, "users", kTablePassword, users(people));

        // A person carried over with a password others may know is held at
        // the weakest level until his own change, as a temporary one is.
        std::vector<TServerPerson> persons = Staff();
        persons.push_back({"pat", "Pat, Pat", "Pat-start-1", 0, 4});
        persons.push_back({"tim", "Tim, Tim", kGiven, 0, 6, true});
        persons.push_back({"tia", "Tia, Tia", kGiven, 0, 6, true});
        for (const char *aged : {"eve", "wes", "wyn"})
            for (const TUserEntry &u : people)
                if (u.UserName == aged)
                    persons.push_back({u.UserName, u.RealName, u.Password, 0, u.Access});
        secured_ = std::make_unique<SecuredUsers>(persons);
        std::vector<TUserEntry> staff;
        for (const TServerPerson &p : persons)
            staff.push_back({p.UserName, p.RealName, p.Password, p.Access});
        tables_ << table("server-secured", secured_->Uri(), secured_->Table(), QString(),
                         users(staff));
        ageOnServer();

        // Argon2id at its moderate cost: long enough for a timer to tick many
        // times while a login checks it.
        const std::vector<TUserEntry> slow = {{"slow", "Slow, Sam", "slow-pw", 2}};
        CreateUsersTable(TTableLocation{dir, "slow.db"}, kTablePassword, slow, TKdfLimit::Min,
                         TPasswordStorage{true, TKdfLimit::Moderate});
        slowTable_ = table("file", dir, "slow.db", kTablePassword, users(slow));
        makeSignOnTable();
    }

private:
    void makeSignOnTable()
    {
        const std::string missing = KerberosRealm::Missing();
        if (!missing.empty()) {
            signOnTable_ = {{"skipped", QString::fromStdString(missing)}};
            return;
        }
        // The realm first: the server takes its configuration from the
        // environment the realm sets.
        realm_ = std::make_unique<KerberosRealm>();
        PgServerOptions options;
        options.tcp = true;
        options.keytab = realm_->ServiceKeytab("postgres", "localhost");
        options.hbaLines = {"hostgssenc all +staff_directory 127.0.0.1/32 gss include_realm=1"
                            " krb_realm=GATEHOLD.TEST map=gatehold",
                            "host all +staff_directory all reject"};
        options.identLines = {"gatehold /^(.*)@GATEHOLD\\.TEST$ \\1"};
        kerberized_ = std::make_unique<PgServer>(options);
        const std::string superuser = kerberized_->CreateDatabase();
        TServerPerson amy{"amy", "Pond, Amy", "", 0, 3};
        amy.FromDirectory = true;
        CreateSecuredUsersTable(superuser, "staff", "",
                                {{"boss", "Boss", "Boss-pw-0!", 0, 0}, amy});
        realm_->AddPrincipal("amy", "amy-in-kerberos");
        realm_->Kinit("amy", "amy-in-kerberos");
        signOnTable_ = {
            {"tableDir",
             QString::fromStdString(kerberized_->TcpUri(PgServer::DatabaseOf(superuser)))},
            {"tableName", "staff"},
            {"tablePassword", QString()},
            {"directorysText", QString::fromStdString(LoadStr(SPasswordIsDirectorys))}};
    }

    // The server's own clock is not the test's to move: the superuser moves
    // the times it recorded back instead.
    void ageOnServer()
    {
        const TServerPerson &master = Staff()[0];
        TUsersTableFile({secured_->UriAs(master.UserName, master.Password), secured_->Table()},
                        std::nullopt)
            .Users()
            .SetPasswordPolicy(kExpiring);
        RawSession super(secured_->AdminUri());
        for (const auto &[name, days] : kAged)
            if (!super.exec("UPDATE \"" + secured_->Table() + "$passwords\" SET set_at = now()"
                            " - interval '" + std::to_string(days) + " days' WHERE role = '"
                            + name + "'::regrole")
                     .ok)
                throw std::runtime_error(std::string("the fixture could not age ") + name);
    }

    // tim's and tia's passwords become ones an administrator gave them, and
    // eve's, wes's and wyn's are made old: the recorded times of when they
    // were set, and of when expiry was turned on, moved back.
    static void giveTemporary(const std::string &dir, const std::string &name)
    {
        const TSessionPassword key(EncipherPassword(kTablePassword));
        TDatabase database;
        database.SetDriverName("STANDARD");
        database.SetDatabaseName("qmlFixture");
        database.Params().Add("PATH=" + dir);
        database.SetConnected(true);
        {
            TTable table;
            table.SetDatabaseName("qmlFixture");
            table.SetTableName(name);
            table.SetIndexFieldNames(UsersIndex::ByUserName);
            table.Open();
            const TUsersTable users(table);
            for (const char *person : {"tim", "tia"}) {
                if (!users.FindUser(person))
                    throw std::runtime_error(std::string("the fixture's table lost ") + person);
                users.ChangePassword(kGiven, true);
            }
            users.SetPasswordPolicy(kExpiring);
            const auto daysAgo = [](int days) {
                const auto now = std::chrono::system_clock::now().time_since_epoch();
                return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(now).count()
                                      - std::int64_t(days) * kSecondsPerDay);
            };
            table.SetSetting(kPasswordExpirySinceSetting, daysAgo(100));
            for (const auto &[name, days] : kAged) {
                if (!users.FindUser(name))
                    throw std::runtime_error(std::string("the fixture's table lost ") + name);
                table.SetSetting(kPasswordSetSetting
                                     + std::to_string(users.CurrentUser().UserId),
                                 daysAgo(days));
            }
        }
        database.SetConnected(false);
    }

    QTemporaryDir dir_;
    std::unique_ptr<SecuredUsers> secured_;
    QVariantList tables_;
    QVariantMap slowTable_;
    std::unique_ptr<KerberosRealm> realm_;
    std::unique_ptr<PgServer> kerberized_;
    QVariantMap signOnTable_;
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
