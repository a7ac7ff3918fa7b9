// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// The tool where the office's directory checks the people: the lines that
// `server init --auth` prints are put into a real server's pg_hba.conf as
// an administrator would, and the tool then runs on a Kerberos ticket, or on
// the password the LDAP directory keeps.

#include "ToolFixture.h"

#include <KerberosRealm.h>
#include <LdapDirectory.h>
#include <PgServer.h>
#include <SecuredServer.h>

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace gatehold {
namespace {

using namespace test;
using testing::KerberosRealm;
using testing::LdapDirectory;
using testing::PgServer;
using testing::PgServerOptions;
using testing::RawSession;

QString q(const std::string &text)
{
    return QString::fromStdString(text);
}

// The lines of `printed` that are not comments, spaces made single: the
// pg_hba.conf lines, then the pg_ident.conf ones (of the map "gatehold").
struct ConfigLines {
    std::vector<std::string> hba, ident;
};

ConfigLines configLines(const QByteArray &printed)
{
    ConfigLines lines;
    for (const QString &line : QString::fromUtf8(printed).split('\n', Qt::SkipEmptyParts))
        if (!line.startsWith('#'))
            (line.startsWith("gatehold ") ? lines.ident : lines.hba)
                .push_back(line.simplified().toStdString());
    return lines;
}

// What keeps a member of the directory role from falling through to a line
// that takes a password.
const std::vector<std::string> kRejections = {"host all +staff_directory all reject",
                                              "local all +staff_directory reject"};

constexpr char kIdentLine[] = "gatehold /^(.*)@GATEHOLD\\.TEST$ \\1";

// The realm and a server that takes its tickets once told to, by the
// lines the tool prints.
class SignOnToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const std::string missing = KerberosRealm::Missing(); !missing.empty())
            GTEST_SKIP() << "no Kerberos realm can be made here: " << missing;
        realm_ = std::make_unique<KerberosRealm>();
        PgServerOptions options;
        options.tcp = true;
        options.keytab = realm_->ServiceKeytab("postgres", "localhost");
        options.identLines = {kIdentLine};
        server_ = std::make_unique<PgServer>(options);
        superuserUri_ = server_->CreateDatabase();
        database_ = PgServer::DatabaseOf(superuserUri_);
        uri_ = server_->TcpUri(database_);
        realm_->AddPrincipal("amy", "amy-in-kerberos");
    }

    std::string superuserUri() const { return superuserUri_; }

    std::unique_ptr<KerberosRealm> realm_;
    std::unique_ptr<PgServer> server_;
    std::string superuserUri_;
    std::string database_;
    std::string uri_;
};

TEST_F(SignOnToolTest, ServerInitAuthGssPrintsTheLinesThatLetATicketIn)
{
    realm_->Kinit("amy", "amy-in-kerberos");
    const ToolRun init = runTool({"server", "init", q(superuserUri()), "--table", "staff",
                                  "--admin", "amy", "--real-name", "Pond, Amy", "--auth", "gss"});
    ASSERT_EQ(init.exitCode, 0) << text(init.err);
    // The realm is the one of the ticket the tool holds.
    const ConfigLines lines = configLines(init.out);
    std::vector<std::string> hba = {"hostgssenc all +staff_directory all gss include_realm=1"
                                    " krb_realm=GATEHOLD.TEST map=gatehold"};
    hba.insert(hba.end(), kRejections.begin(), kRejections.end());
    EXPECT_EQ(lines.hba, hba) << text(init.out);
    EXPECT_EQ(lines.ident, std::vector<std::string>{kIdentLine}) << text(init.out);
    server_->ReloadHba(lines.hba);

    // With the ticket, no password is asked (standard input is empty).
    const ToolRun list = runTool({"users", "list", q(uri_), "--table", "staff"});
    ASSERT_EQ(list.exitCode, 0) << text(list.err);
    EXPECT_EQ(text(list.out), "1\t0\tamy\tPond, Amy\n");

    // People from the directory are made without a password of ours, which
    // nobody sets afterwards.
    const ToolRun add = runTool({"users", "add", q(uri_), "carl", "--table", "staff",
                                 "--from-directory", "--access", "4"});
    ASSERT_EQ(add.exitCode, 0) << text(add.err);
    RawSession admin(superuserUri());
    EXPECT_EQ(admin.value("SELECT (rolpassword IS NULL AND pg_has_role(oid, 'staff_directory',"
                          " 'MEMBER'))::text FROM pg_authid WHERE rolname = 'carl'"),
              "true");
    const ToolRun passwd = runTool({"users", "passwd", q(uri_), "carl", "--table", "staff",
                                    "--password-file", "-"},
                                   "Carl-pass-1234!\n");
    EXPECT_EQ(passwd.exitCode, 1);
    EXPECT_NE(text(passwd.err).find("carl's password is the directory's"), std::string::npos)
        << text(passwd.err);
    EXPECT_EQ(admin.value("SELECT (rolpassword IS NULL)::text FROM pg_authid"
                          " WHERE rolname = 'carl'"),
              "true");

    // PostgreSQL lets amy give her role a password of her own; the lines
    // never ask for it, even on a connection the gss line does not match.
    RawSession amy(uri_ + "?user=amy");
    EXPECT_TRUE(amy.exec("ALTER ROLE amy PASSWORD 'Her-own-1234'").ok);
    const std::string herOwn = "&user=amy&password=Her-own-1234";
    // Over TCP without GSSAPI encryption, and through the server's socket.
    for (const std::string &uri : {uri_ + "?gssencmode=disable" + herOwn,
                                   superuserUri_.substr(0, superuserUri_.find("&user="))
                                       + herOwn})
        EXPECT_FALSE(testing::CanConnect(uri)) << uri;

    // Without a ticket the tool is nobody the server takes, and says so.
    realm_->Kdestroy();
    const ToolRun refused = runTool({"users", "list", q(uri_), "--table", "staff"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(text(refused.out), "");
    EXPECT_NE(text(refused.err).find("refused"), std::string::npos) << text(refused.err);
}

TEST_F(SignOnToolTest, ServerInitAuthLdapPrintsALineTheDirectoryAnswers)
{
    if (const std::string missing = LdapDirectory::Missing(); !missing.empty())
        GTEST_SKIP() << "no LDAP directory can be made here: " << missing;
    LdapDirectory directory;
    directory.AddPerson("carl", "carl-in-ldap", "Carl");
    const std::string url =
        "ldap://127.0.0.1:" + std::to_string(directory.Port()) + "/" + directory.PeopleDn() + "?uid?sub";
    const ToolRun init = runTool({"server", "init", q(superuserUri()), "--table", "staff",
                                  "--admin", "carl", "--auth", "ldap", "--ldap-url", q(url)});
    ASSERT_EQ(init.exitCode, 0) << text(init.err);
    ConfigLines lines = configLines(init.out);
    std::vector<std::string> hba = {"hostssl all +staff_directory all ldap ldapurl=\"" + url
                                    + "\""};
    hba.insert(hba.end(), kRejections.begin(), kRejections.end());
    EXPECT_EQ(lines.hba, hba) << text(init.out);
    EXPECT_TRUE(lines.ident.empty());
    // The password travels to the server: the line asks for TLS, which this
    // test's server lacks, so it is put in as a plain host line here.
    lines.hba[0] = "host" + lines.hba[0].substr(std::string("hostssl").size());
    server_->ReloadHba(lines.hba);

    const std::string carl = uri_ + "?user=carl";
    const ToolRun list = runTool({"users", "list", q(carl), "--table", "staff"}, "carl-in-ldap\n");
    ASSERT_EQ(list.exitCode, 0) << text(list.err);
    EXPECT_EQ(text(list.out), "1\t0\tcarl\t\n");
    const ToolRun wrong = runTool({"users", "list", q(carl), "--table", "staff"}, "not-his\n");
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_EQ(text(wrong.out), "");
}

// What cannot hold is refused before anything is asked or made.
TEST(SignOnToolUsage, DirectoryOptionsThatCannotHoldAreRefused)
{
    const QString server = "postgresql://localhost:1/nowhere";
    const struct {
        QStringList args;
        const char *says;
    } cases[] = {
        {{"users", "add", "users.db", "carl", "--from-directory"}, "is a table file"},
        {{"users", "add", server, "carl", "--table", "t", "--from-directory", "--password", "x"},
         "the user's password is the directory's"},
        {{"server", "init", server, "--table", "t", "--admin", "a", "--auth", "kerberos"},
         "--auth takes password, gss or ldap"},
        {{"server", "init", server, "--table", "t", "--admin", "a", "--auth", "gss",
          "--admin-password", "x"},
         "the administrator's password is the directory's"},
        {{"server", "init", server, "--table", "t", "--admin", "a", "--realm", "R"},
         "--realm is for --auth gss"},
        {{"server", "init", server, "--table", "t", "--admin", "a", "--auth", "ldap",
          "--ldap-url", "ldap://h/\"x"},
         "--ldap-url may not hold quotes"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ToolRun run = runTool(c.args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(text(run.err).find(c.says), std::string::npos) << text(run.err);
    }
}

} // namespace
} // namespace gatehold
