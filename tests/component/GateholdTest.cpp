// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// Binding the component to its users table: construction, the setters, the
// session's passwords, opening the table and its errors, descriptions.

#include "GateholdFixture.h"

#include <Application.h>
#include <ComponentStream.h>
#include <DBErrors.h>
#include <Database.h>
#include <FileNames.h>
#include <Session.h>
#include <Table.h>
#include <TableFile.h>
#include <UsersTable.h>

#include <QDir>

#include <SharedPgServer.h>

#include <algorithm>
#include <functional>

namespace gatehold {

// A class of its own: a form designer counts only components of exactly TGatehold.
class TDerivedGatehold : public TGatehold {
    Q_OBJECT

public:
    explicit TDerivedGatehold(TComponent *owner) : TGatehold(owner, staticMetaObject) {}
};

namespace testing {
namespace {

bool InSession(const std::string &password)
{
    const auto all = Session->Passwords();
    return std::find(all.begin(), all.end(), password) != all.end();
}

std::string ErrorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const EGateholdError &e) {
        return e.what();
    }
    return "<no EGateholdError>";
}

// The error that an EGateholdError carries as its cause.
std::string CauseOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const EGateholdError &e) {
        try {
            std::rethrow_if_nested(e);
        } catch (const std::exception &cause) {
            return cause.what();
        }
        return "<no cause>";
    }
    return "<no EGateholdError>";
}

TEST(GateholdDesign, ANewComponentIsNamedByTheCountOfExactlyTGateholdComponents)
{
    TDataModule form;
    form.SetDesigning(true);
    auto *first = new TGatehold(&form);
    auto *second = new TGatehold(&form);
    EXPECT_EQ(first->DatabaseName(), "dbUsers1");
    EXPECT_EQ(second->DatabaseName(), "dbUsers2");
    // Only the field is set: nothing connects in a designer until a setter runs.
    EXPECT_EQ(Session->FindDatabase("dbUsers1"), nullptr);

    delete first; // a count, not the first free number
    EXPECT_EQ((new TGatehold(&form))->DatabaseName(), "dbUsers2");

    TDataModule other;
    other.SetDesigning(true);
    EXPECT_EQ((new TDerivedGatehold(&other))->DatabaseName(), "dbUsers0");
    EXPECT_EQ((new TGatehold(&other))->DatabaseName(), "dbUsers1");

    // At run time each has a name of its own, whatever its owner.
    TDataModule running;
    const std::string own = (new TGatehold(&running))->DatabaseName();
    EXPECT_EQ(own.rfind("TGatehold", 0), 0u) << own;
    EXPECT_NE((new TGatehold(&running))->DatabaseName(), own);
}

using GateholdBinding = GateholdTest;

TEST_F(GateholdBinding, SettersConnectAndOpenTheTable)
{
    auto gatehold = bound();
    TTable &table = usersTable(*gatehold);
    // Its table password's Argon2id check waits for the login dialog, or
    // for the first use that needs it open, so that a program starts at
    // once: nothing else about the table is left for later (below).
    EXPECT_FALSE(table.Active());
    EXPECT_NE(Session->FindDatabase("dbUsers"), nullptr);
    gatehold->OpenTable();
    EXPECT_TRUE(table.Active());
    EXPECT_EQ(table.IndexFieldNames(), "User Name");
    EXPECT_NE(Session->FindDatabase("dbUsers"), nullptr);

    // A new database name disconnects, which closes the table; the next
    // OpenTable opens it under the new name.
    gatehold->SetDatabaseName("dbRenamed");
    EXPECT_FALSE(table.Active());
    EXPECT_EQ(Session->FindDatabase("dbUsers"), nullptr);
    EXPECT_NE(Session->FindDatabase("dbRenamed"), nullptr);
    gatehold->OpenTable();
    EXPECT_TRUE(table.Active());

    gatehold.reset();
    EXPECT_EQ(Session->FindDatabase("dbRenamed"), nullptr);
}

TEST_F(GateholdBinding, ADatabaseNameThatWasAnAliasIsNoLongerOneOnceLeft)
{
    Session->AddStandardAlias("dbAliased", dir_.path().toStdString());
    TGatehold gatehold;
    gatehold.SetDatabaseName("dbAliased");
    EXPECT_TRUE(Session->IsAlias("dbAliased"));
    gatehold.SetDatabaseName("dbUsers");
    EXPECT_FALSE(Session->IsAlias("dbAliased"));
}

TEST_F(GateholdBinding, SettingAValueAlreadyHeldDoesNothing)
{
    auto a = bound();
    a->OpenTable();
    TGatehold b;
    b.SetDatabaseName("dbB");
    const std::string elsewhere = path("elsewhere");
    b.SetTableDir(elsewhere);
    ASSERT_EQ(LastTableDir, elsewhere);

    a->SetTableDir(a->TableDir());
    EXPECT_EQ(LastTableDir, elsewhere);
    // The same table name does not pick up the last directory either.
    a->SetTableName("users.db");
    EXPECT_EQ(a->TableDir(), dir_.path().toStdString());
    // A reconnection would have closed the table.
    a->SetDatabaseName("dbUsers");
    a->SetTablePassword(kTablePassword);
    EXPECT_TRUE(usersTable(*a).Active());
}

TEST_F(GateholdBinding, ANewTableNameMovesToTheLastDirectoryOfAnyComponent)
{
    QDir(dir_.path()).mkdir("second");
    const std::string second = path("second");
    CreateTable(second + "/solo.db", UsersTableDef(), EncipherPassword(kTablePassword),
                TKdfLimit::Min);

    auto a = bound();
    TGatehold b;
    b.SetDatabaseName("dbB");
    b.SetTableDir(second);

    a->SetTableName("solo.db");
    EXPECT_EQ(a->TableDir(), second);
    a->OpenTable();
    EXPECT_TRUE(usersTable(*a).Active());
    EXPECT_EQ(usersTable(*a).FileName(), second + "/solo.db");

    // A component whose directory is relative to the program stays put.
    TGatehold c;
    c.SetDatabaseName("dbC");
    c.SetTablePassword(kTablePassword);
    c.SetUseAppDir(true);
    c.SetTableDir("data");
    b.SetTableDir(path("third"));
    EXPECT_THROW(c.SetTableName("solo.db"), EGateholdError);
    EXPECT_EQ(c.TableDir(), "data");
}

TEST_F(GateholdBinding, ThePathIsRelativeToTheProgramOnlyWithUseAppDir)
{
    const std::string relative = "gatehold-no-such-dir";
    for (const bool useAppDir : {false, true}) {
        SCOPED_TRACE(useAppDir ? "UseAppDir" : "TableDir alone");
        TGatehold gatehold;
        gatehold.SetName("Gatehold1");
        gatehold.SetDatabaseName("dbPath");
        gatehold.SetTablePassword(kTablePassword);
        gatehold.SetUseAppDir(useAppDir);
        gatehold.SetTableDir(relative); // no table name yet: nothing opens
        EXPECT_FALSE(usersTable(gatehold).Active());
        const std::string expected =
            (useAppDir ? ExtractFilePath(Application->ExeName()) : "") + relative;
        EXPECT_EQ(ErrorOf([&] { gatehold.SetTableName("users.db"); }),
                  "Could not open table users.db in " + expected);
    }
}

struct OpenCase {
    const char *what;
    std::function<void(TGatehold &)> arrange;
    std::string message; // "{dir}" stands for the temporary directory
    std::string cause;   // the error under it, from the database layer
};

TEST_F(GateholdBinding, OpenTableTurnsEveryFailureIntoOneOfThreeTextsAndKeepsItsCause)
{
    const std::vector<OpenCase> cases = {
        {"no table name",
         [](TGatehold &g) { g.SetTablePassword(kTablePassword); },
         "Missing property TableName in Gatehold1",
         "Cannot open a table without a table name"},
        {"no table directory",
         [](TGatehold &g) {
             LastTableDir.clear();
             g.SetDatabaseName("dbNoDir");
             g.SetTablePassword(kTablePassword);
             g.SetTableName("users.db");
         },
         "Missing property Tabledir in Gatehold1",
         "Table 'users.db' not found: database 'dbNoDir' has no directory (PATH)"},
        {"no table directory, but one relative to the program",
         [](TGatehold &g) {
             LastTableDir.clear();
             g.SetDatabaseName("dbAppDir");
             g.SetTablePassword(kTablePassword);
             g.SetUseAppDir(true);
             g.SetTableName("users.db");
         },
         "Could not open table users.db in ",
         "Table 'users.db' not found: database 'dbAppDir' has no directory (PATH)"},
        {"wrong table password",
         [this](TGatehold &g) {
             bind(g);
             g.SetTablePassword("guess");
             g.CloseTable();
         },
         "Could not open table users.db in {dir}",
         "Table '{dir}/users.db' is protected, and no password of the session fits"},
        {"no such file",
         [this](TGatehold &g) {
             bind(g);
             g.CloseTable();
             g.SetTableName("nobody.db");
         },
         "Could not open table nobody.db in {dir}",
         "Table '{dir}/nobody.db' not found"},
        {"a table without the users' fields",
         [this](TGatehold &g) {
             bind(g);
             g.CloseTable();
             g.SetTableName("short.db");
         },
         "Could not open table short.db in {dir}",
         "Table '{dir}/short.db': lacks the field 'Access'"},
    };
    TTableDef shortDef = UsersTableDef();
    shortDef.Fields.pop_back(); // "Access"
    shortDef.Indexes = {};
    CreateTable(path("short.db"), shortDef, EncipherPassword(kTablePassword), TKdfLimit::Min);

    const auto inDir = [&](std::string text) {
        if (auto at = text.find("{dir}"); at != std::string::npos)
            text.replace(at, 5, dir_.path().toStdString());
        return text;
    };
    for (const OpenCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Each time on a component of its own, as it comes from its form;
        // one at a time, as what the cases arrange has names of its own.
        const auto open = [&](const auto &outcome) {
            TGatehold running;
            running.SetName("Gatehold1");
            const std::string seen = outcome([&] {
                c.arrange(running);
                running.OpenTable();
            });
            EXPECT_FALSE(usersTable(running).Active());
            return seen;
        };
        EXPECT_EQ(open(ErrorOf), inDir(c.message));
        // The cause stays attached under the component's own text.
        EXPECT_EQ(open(CauseOf), inDir(c.cause));

        // In a designer the same failures are silent.
        TDataModule form;
        form.SetDesigning(true);
        auto *designed = new TGatehold(&form);
        designed->SetName("Gatehold1");
        EXPECT_NO_THROW({
            c.arrange(*designed);
            designed->OpenTable();
        });
        EXPECT_FALSE(usersTable(*designed).Active());
    }
}

// A server's URI may carry its password; what the component says of a table
// it cannot open names the server without it. A server is never under the
// application's directory.
TEST_F(GateholdBinding, OnAServerTheTextsNameTheServerWithoutItsPassword)
{
    const std::string uri = SharedPgServer().CreateDatabase();
    CreateTable(TTableLocation{uri, "users"}, UsersTableDef(), EncipherPassword(kTablePassword),
                TKdfLimit::Min);
    // The test server asks no password, so one in the URI is not in the way.
    const std::string withPassword = uri + "&password=hunter2";
    struct Case {
        const char *what;
        bool useAppDir;
        std::string tablePassword;
        std::string message;
    };
    const Case cases[] = {
        {"wrong table password", false, "guess", "Could not open table users in " + uri},
        {"UseAppDir", true, kTablePassword,
         "UseAppDir of Gatehold1 is set, but TableDir names a server (" + uri
             + "), not a directory under the application's"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TGatehold gatehold;
        gatehold.SetName("Gatehold1");
        gatehold.SetUseAppDir(c.useAppDir);
        gatehold.SetDatabaseName("dbServer");
        gatehold.SetTableDir(withPassword);
        gatehold.SetTablePassword(c.tablePassword);
        // UseAppDir is refused at once; a wrong table password at the first
        // use, once Argon2id has run.
        EXPECT_EQ(ErrorOf([&] {
                      gatehold.SetTableName("users");
                      gatehold.OpenTable();
                  }),
                  c.message);
        EXPECT_FALSE(usersTable(gatehold).Active());
    }
    // The same server and table without the mistakes.
    TGatehold gatehold;
    gatehold.SetDatabaseName("dbServer");
    gatehold.SetTableDir(withPassword);
    gatehold.SetTablePassword(kTablePassword);
    gatehold.SetTableName("users");
    gatehold.OpenTable();
    EXPECT_TRUE(usersTable(gatehold).Active());
}

TEST_F(GateholdBinding, WithoutATablePasswordTheTableStaysClosedSilently)
{
    TGatehold gatehold;
    EXPECT_NO_THROW(gatehold.OpenTable()); // not even a table name
    gatehold.SetDatabaseName("dbUsers");
    gatehold.SetTableDir(dir_.path().toStdString());
    EXPECT_NO_THROW(gatehold.SetTableName("users.db"));
    EXPECT_FALSE(usersTable(gatehold).Active());
    EXPECT_EQ(usersTable(gatehold).TableName(), "users.db");
}

TEST_F(GateholdBinding, TheSessionHoldsOnlyTheEncipheredTablePassword)
{
    const std::string a = EncryptPassword("alpha"), b = EncryptPassword("beta");
    auto first = std::make_unique<TGatehold>();
    first->SetTablePassword("alpha");
    EXPECT_TRUE(InSession(a));
    EXPECT_FALSE(InSession("alpha"));
    EXPECT_EQ(first->EncryptedTablePassword().Bytes(), a);
    EXPECT_EQ(first->GetTablePassword(), "alpha");

    first->SetTablePassword("beta");
    first->SetTablePassword("beta"); // the same again adds nothing
    EXPECT_FALSE(InSession(a));
    EXPECT_TRUE(InSession(b));

    // Two components with one password: the first to go leaves it to the other.
    auto second = std::make_unique<TGatehold>();
    second->SetTablePassword("beta");
    first.reset();
    EXPECT_TRUE(InSession(b));
    second->SetTablePassword("gamma");
    EXPECT_FALSE(InSession(b)); // first added it once, and took it once
    second->SetTablePassword("beta");

    // An empty password replaces the old one. A component that never added
    // it does not take it away when it goes.
    second->SetTablePassword("");
    EXPECT_FALSE(InSession(b));
    EXPECT_TRUE(InSession(""));
    std::make_unique<TGatehold>().reset();
    EXPECT_TRUE(InSession(""));
    second.reset();
    EXPECT_FALSE(InSession(""));
}

// The cipher counts only 8 bits of length, so a longer password would be
// stored as a shorter one that other passwords share.
TEST_F(GateholdBinding, ATablePasswordTooLongForTheCipherIsRefused)
{
    TGatehold gatehold;
    gatehold.SetName("Security");
    const std::string longest(255, 'p');
    gatehold.SetTablePassword(longest);
    EXPECT_EQ(gatehold.GetTablePassword(), longest);
    for (const std::size_t size : {256u, 257u, 511u}) {
        const std::string message = ErrorOf([&] { gatehold.SetTablePassword(std::string(size, 'p')); });
        EXPECT_NE(message.find("TablePassword of Security"), std::string::npos) << message;
        EXPECT_NE(message.find("at most 255 bytes"), std::string::npos) << message;
        EXPECT_EQ(gatehold.GetTablePassword(), longest) << size;
    }
    EXPECT_TRUE(InSession(EncryptPassword(longest)));
}

TEST_F(GateholdBinding, ADescriptionBindsTheComponentInDeclarationOrder)
{
    const std::string xml = R"(<component class="TGatehold" name="Security">
  <property name="UseAppDir">false</property>
  <property name="AutoLogin">false</property>
  <property name="DatabaseName">dbUsers</property>
  <property name="TableDir">)" + dir_.path().toStdString() + R"(</property>
  <property name="TablePassword">)" + kTablePassword + R"(</property>
  <property name="TableName">users.db</property>
  <property name="SignOn">TicketOrDialog</property>
</component>)";
    std::unique_ptr<TComponent> loaded(ReadComponent(QByteArray::fromStdString(xml), nullptr));
    auto *gatehold = qobject_cast<TGatehold *>(loaded.get());
    ASSERT_NE(gatehold, nullptr);
    gatehold->OpenTable(); // its table password's check, left for the first use
    EXPECT_TRUE(usersTable(*gatehold).Active());
    EXPECT_EQ(gatehold->CurrentUser().AccessLevel, 10);
    EXPECT_EQ(gatehold->SignOn(), TGatehold::SignOnMode::TicketOrDialog);

    // Written back, every property stands in declaration order, the table
    // password as the application must give it again.
    const std::string written = WriteComponent(*gatehold).toStdString();
    std::size_t at = 0;
    for (const char *name : {"\"Tag\"", "\"UseAppDir\"", "\"AutoLogin\"", "\"DatabaseName\"",
                             "\"TableDir\"", "\"TablePassword\">s3cret<", "\"TableName\"",
                             "\"SignOn\">TicketOrDialog<"}) {
        at = written.find(name, at);
        EXPECT_NE(at, std::string::npos) << name << " in\n" << written;
    }
}

// An enumeration is stored by its name; a name it does not have is refused
// with the ones it has.
TEST_F(GateholdBinding, ADescriptionsSignOnIsOneOfItsNames)
{
    for (const char *given : {"Sometimes", "1", ""}) {
        SCOPED_TRACE(given);
        const std::string xml = R"(<component class="TGatehold" name="Security">
  <property name="SignOn">)" + std::string(given) + R"(</property>
</component>)";
        try {
            std::unique_ptr<TComponent>(ReadComponent(QByteArray::fromStdString(xml), nullptr));
            ADD_FAILURE() << "read";
        } catch (const EReadError &e) {
            EXPECT_NE(std::string(e.what()).find(
                          "line 2: bad value for SignOn: \"" + std::string(given)
                          + "\" is not one of NoSignOn, TicketOrDialog, TicketOnly"),
                      std::string::npos)
                << e.what();
        }
    }
}

TEST_F(GateholdBinding, ADescriptionCanTakeTheTablePasswordFromTheEnvironment)
{
    qputenv("GATEHOLD_TEST_TABLE_PASSWORD", QByteArray::fromStdString(kTablePassword));
    const std::string xml = R"(<component class="TGatehold" name="Security">
  <property name="DatabaseName">dbUsers</property>
  <property name="TableDir">)" + dir_.path().toStdString() + R"(</property>
  <property name="TablePassword" env="GATEHOLD_TEST_TABLE_PASSWORD"/>
  <property name="TableName">users.db</property>
</component>)";
    std::unique_ptr<TComponent> loaded(ReadComponent(QByteArray::fromStdString(xml), nullptr));
    qunsetenv("GATEHOLD_TEST_TABLE_PASSWORD");
    auto &gatehold = static_cast<TGatehold &>(*loaded);
    gatehold.OpenTable(); // its table password's check, left for the first use
    EXPECT_TRUE(usersTable(gatehold).Active());
    const std::string written = WriteComponent(gatehold).toStdString();
    EXPECT_NE(written.find("env=\"GATEHOLD_TEST_TABLE_PASSWORD\""), std::string::npos);
    EXPECT_EQ(written.find(kTablePassword), std::string::npos) << written;
}

} // namespace
} // namespace testing
} // namespace gatehold

#include "GateholdTest.moc"
