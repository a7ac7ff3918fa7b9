// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// The sign-on fixtures with the real programs on both sides: a ticket from
// the realm's KDC lets psql into a server that accepts GSSAPI, and the
// directory's password lets it into a server that asks LDAP, while no
// ticket, an expired one or a wrong password keeps it out.

#include <Daemon.h>
#include <KerberosRealm.h>
#include <LdapDirectory.h>
#include <PgServer.h>
#include <PsqlSession.h>

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

namespace gatehold::testing {
namespace {

using namespace std::chrono_literals;

struct PsqlResult {
    int exitCode = -1;
    std::string output;

    bool ok() const { return exitCode == 0; }
};


// The real psql as `user` asks who the server took it for: no password but
// `password` (PGPASSWORD), none prompted for (-w, standard input closed), the
// Kerberos settings those of this process.
PsqlResult psqlAs(const std::string &uri, const std::string &user,
                  const std::optional<std::string> &password = std::nullopt)
{
    QProcessEnvironment env = PostgresEnvironment();
    if (password)
        env.insert(QStringLiteral("PGPASSWORD"), QString::fromStdString(*password));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(PsqlProgram(), {QStringLiteral("-X"), QStringLiteral("-w"), QStringLiteral("-A"),
                            QStringLiteral("-t"), QStringLiteral("-U"),
                            QString::fromStdString(user), QStringLiteral("-c"),
                            QStringLiteral("SELECT session_user"), QString::fromStdString(uri)});
    if (!p.waitForStarted(10000) || !p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished(5000);
        return {-1, "psql did not run to its end: " + p.readAll().toStdString()};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAll()).trimmed().toStdString()};
}

std::optional<std::string> environmentValue(const char *name)
{
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    return qEnvironmentVariable(name).toStdString();
}

TEST(SignOnFixtures, ATicketFromTheRealmLetsPsqlInOverGssapi)
{
    if (const std::string missing = KerberosRealm::Missing(); !missing.empty())
        GTEST_SKIP() << "Kerberos is not installed: " << missing;
    const auto configBefore = environmentValue("KRB5_CONFIG");
    const auto cacheBefore = environmentValue("KRB5CCNAME");
    std::string directory;
    pid_t kdc = 0;
    {
        KerberosRealm realm;
        directory = realm.Directory();
        kdc = pid_t(realm.Pid());
        ASSERT_TRUE(PgServer::IsRunning(kdc));
        EXPECT_EQ(realm.Realm(), "GATEHOLD.TEST");
        EXPECT_EQ(environmentValue("KRB5_CONFIG"), realm.Directory() + "/krb5.conf");
        EXPECT_EQ(environmentValue("KRB5CCNAME"), "FILE:" + realm.CredentialsCache());

        PgServerOptions options;
        options.tcp = true;
        options.keytab = realm.ServiceKeytab("postgres", "localhost");
        options.hbaLines = {"host all all 127.0.0.1/32 gss include_realm=1 map=gatehold"};
        options.identLines = {"gatehold /^(.*)@GATEHOLD\\.TEST$ \\1"};
        PgServer server(options);
        server.Psql("CREATE ROLE amy LOGIN");
        const std::string uri = server.TcpUri("postgres");
        EXPECT_EQ(uri, "postgresql://localhost:" + std::to_string(server.Port()) + "/postgres");

        const std::string password = "amy's \"Kerberos\" password";
        realm.AddPrincipal("amy", password);

        // No ticket yet: the server asks for GSSAPI and psql has nothing.
        PsqlResult before = psqlAs(uri, "amy");
        EXPECT_FALSE(before.ok()) << before.output;

        realm.Kinit("amy", password);
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(realm.CredentialsCache())));
        PsqlResult in = psqlAs(uri, "amy");
        EXPECT_TRUE(in.ok()) << in.output;
        EXPECT_EQ(in.output, "amy");
        // The ticket says amy; asking to be someone else is refused.
        server.Psql("CREATE ROLE zed LOGIN");
        PsqlResult other = psqlAs(uri, "zed");
        EXPECT_FALSE(other.ok()) << other.output;
        EXPECT_NE(other.output.find("GSSAPI authentication failed for user \"zed\""),
                  std::string::npos)
            << other.output;

        realm.Kdestroy();
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(realm.CredentialsCache())));
        PsqlResult after = psqlAs(uri, "amy");
        EXPECT_FALSE(after.ok()) << after.output;
        EXPECT_NE(after.output.find("GSSAPI"), std::string::npos) << after.output;

        // A wrong password gets no ticket, and kinit's reason.
        try {
            realm.Kinit("amy", "not amy's password");
            ADD_FAILURE() << "kinit took a wrong password";
        } catch (const std::runtime_error &e) {
            EXPECT_NE(std::string(e.what()).find("Password incorrect"), std::string::npos)
                << e.what();
        }
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(realm.CredentialsCache())));

        // A short ticket is refused once it has run out: the realm allows
        // almost no clock skew.
        realm.Kinit("amy", password, "2s");
        std::this_thread::sleep_for(4s);
        PsqlResult expired = psqlAs(uri, "amy");
        EXPECT_FALSE(expired.ok()) << expired.output;
        EXPECT_NE(expired.output.find("expired"), std::string::npos) << expired.output;

        // The server can be switched to the directory's rules and back while
        // it runs.
        realm.Kinit("amy", password);
        server.ReloadHba({});
        PsqlResult scram = psqlAs(uri, "amy");
        EXPECT_FALSE(scram.ok()) << scram.output;
        EXPECT_NE(scram.output.find("password"), std::string::npos) << scram.output;
        try {
            server.ReloadHba({"host all all 127.0.0.1/32 no-such-method"});
            ADD_FAILURE() << "a line the server cannot parse was taken";
        } catch (const std::runtime_error &e) {
            EXPECT_NE(std::string(e.what()).find("no-such-method"), std::string::npos)
                << e.what();
        }
        server.ReloadHba({"host all all 127.0.0.1/32 gss include_realm=1 map=gatehold"});
        PsqlResult again = psqlAs(uri, "amy");
        EXPECT_TRUE(again.ok()) << again.output;
        EXPECT_EQ(again.output, "amy");
    }
    // Gone with the realm: its KDC, its files and its settings; this
    // process has those it had before.
    EXPECT_FALSE(PgServer::IsRunning(kdc));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(directory)));
    EXPECT_EQ(environmentValue("KRB5_CONFIG"), configBefore);
    EXPECT_EQ(environmentValue("KRB5CCNAME"), cacheBefore);
}

TEST(SignOnFixtures, TheDirectorysPasswordLetsPsqlInOverLdap)
{
    if (const std::string missing = LdapDirectory::Missing(); !missing.empty())
        GTEST_SKIP() << "OpenLDAP is not installed: " << missing;
    auto directory = std::make_unique<LdapDirectory>();
    const pid_t slapd = pid_t(directory->Pid());
    const std::string files = directory->Directory();
    ASSERT_TRUE(PgServer::IsRunning(slapd));
    EXPECT_EQ(directory->Uri(), "ldap://127.0.0.1:" + std::to_string(directory->Port()));
    EXPECT_EQ(directory->PeopleDn(), "ou=people,dc=gatehold,dc=test");
    directory->AddPerson("bob", "bob's: right password", "Bob Baker");

    PgServerOptions options;
    options.tcp = true;
    options.hbaLines = {"host all all 127.0.0.1/32 ldap ldapserver=127.0.0.1 ldapport="
                        + std::to_string(directory->Port())
                        + " ldapprefix=\"uid=\" ldapsuffix=\",ou=people,dc=gatehold,dc=test\""};
    PgServer server(options);
    // A role without a password of the server's own.
    server.Psql("CREATE ROLE bob LOGIN");
    const std::string uri = server.TcpUri("postgres");

    PsqlResult in = psqlAs(uri, "bob", "bob's: right password");
    EXPECT_TRUE(in.ok()) << in.output;
    EXPECT_EQ(in.output, "bob");
    PsqlResult wrong = psqlAs(uri, "bob", "bob's wrong password");
    EXPECT_FALSE(wrong.ok()) << wrong.output;
    EXPECT_NE(wrong.output.find("authentication failed for user \"bob\""), std::string::npos)
        << wrong.output;

    // The directory's changes count at the next login.
    directory->SetPassword("bob", "bob's new password");
    EXPECT_FALSE(psqlAs(uri, "bob", "bob's: right password").ok());
    EXPECT_TRUE(psqlAs(uri, "bob", "bob's new password").ok());
    directory->RemovePerson("bob");
    EXPECT_FALSE(psqlAs(uri, "bob", "bob's new password").ok());
    EXPECT_THROW(directory->RemovePerson("bob"), std::runtime_error);

    directory.reset();
    EXPECT_FALSE(PgServer::IsRunning(slapd));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(files)));
}

// Should the test die, the watchers stop the KDC and slapd and remove their
// files.
TEST(SignOnFixtures, AKilledOwnersKdcAndSlapdAreStoppedByTheirWatchers)
{
    if (const std::string missing = KerberosRealm::Missing() + LdapDirectory::Missing();
        !missing.empty())
        GTEST_SKIP() << "not installed: " << missing;
    QProcess owner;
    owner.start(QStringLiteral(SIGNON_KILLED_OWNER), {});
    ASSERT_TRUE(owner.waitForFinished(120000)) << "the owner did not finish";
    EXPECT_EQ(owner.exitStatus(), QProcess::CrashExit);
    const QList<QByteArray> lines = owner.readAllStandardOutput().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 4) << owner.readAllStandardError().toStdString();
    for (int server = 0; server < 2; ++server) {
        const pid_t pid = pid_t(lines[2 * server].toLongLong());
        const QString directory = QString::fromLocal8Bit(lines[2 * server + 1]);
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(directory.startsWith(QStringLiteral("/"))) << directory.toStdString();
        // The watcher works on its own time; a stuck one fails the test after
        // a minute.
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while ((PgServer::IsRunning(pid) || QFileInfo::exists(directory))
               && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(20ms);
        EXPECT_FALSE(PgServer::IsRunning(pid)) << directory.toStdString();
        EXPECT_FALSE(QFileInfo::exists(directory));
    }
}

} // namespace
} // namespace gatehold::testing
