// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// Logging in and changing one's own password on a table that stores hashes,
// or is moving over to them: through the real dialogs, on both engines.

#include "GateholdFixture.h"

#include <AuditTrail.h>
#include <DBErrors.h>
#include <Table.h>
#include <UsersTable.h>

#include <QByteArray>
#include <QMessageBox>

namespace gatehold::testing {
namespace {

const TPasswordStorage kHashedMin{true, TKdfLimit::Min};

// The fixture's table holds every account in the cipher form and no
// setting: a legacy table as older programs made it.
class HashedLoginTest : public GateholdEngineTest {
protected:
    void switchToHashes()
    {
        SessionPassword key(EncipherPassword(kTablePassword));
        TUsersTable(*openUsers()).SetStorage(kHashedMin);
    }

    bool logsIn(const std::string &name, const std::string &password)
    {
        auto gatehold = bound();
        DialogScript person;
        typeLogin(person, QString::fromStdString(name), QString::fromStdString(password));
        const bool in = LoginAs(*gatehold, person);
        EXPECT_EQ(usersTable(*gatehold).State(), dsBrowse) << name;
        return in;
    }

    // A wrong password is refused three times with its own message.
    void refused(const std::string &name, const std::string &password)
    {
        auto gatehold = bound();
        DialogScript person;
        for (int i = 0; i < 3; ++i)
            typeLogin(person, QString::fromStdString(name), QString::fromStdString(password))
                .answer(QMessageBox::Ok);
        EXPECT_FALSE(LoginAs(*gatehold, person)) << name;
        ASSERT_EQ(person.boxes().size(), 3u);
        EXPECT_EQ(person.boxes()[0].text.toStdString(), "Invalid password");
    }

    void expectHashOf(const std::string &name, const std::string &password)
    {
        const std::string stored = storedPassword(name);
        EXPECT_TRUE(IsPasswordHash(stored)) << name;
        EXPECT_NE(DecryptPassword(stored), password) << name;
    }
};

TEST_P(HashedLoginTest, ALegacyTableLogsInAsBeforeAndNothingMoves)
{
    for (const UserRow &account : Accounts()) {
        ASSERT_TRUE(logsIn(account.name, account.password)) << account.name;
        EXPECT_EQ(storedPassword(account.name), EncryptPassword(account.password));
    }
}

TEST_P(HashedLoginTest, ATableMovingOverLogsEveryoneInAndMovesEachRowAtItsLogin)
{
    switchToHashes();
    // amy has moved, the others have not: both kinds in one table.
    ASSERT_TRUE(logsIn("amy", "pw-amy"));
    expectHashOf("amy", "pw-amy");
    for (const UserRow &account : Accounts()) {
        if (account.name != "amy") {
            EXPECT_EQ(storedPassword(account.name), EncryptPassword(account.password));
        }
    }

    for (const UserRow &account : Accounts()) {
        SCOPED_TRACE(account.name);
        EXPECT_TRUE(logsIn(account.name, account.password));
        expectHashOf(account.name, account.password);
        // The hash logs in again, and only with the password.
        EXPECT_TRUE(logsIn(account.name, account.password));
    }
    refused("amy", "pw-amY");
    refused("carl", "x"); // his password is the empty one
}

TEST_P(HashedLoginTest, ALoginStandsWhenItsRowCannotBeWritten)
{
    switchToHashes();
    // The table refuses every change of a row, as one this user may only
    // read would.
    if (GetParam() == Engine::Server) {
        execElsewhere("users.db",
                      "CREATE FUNCTION refuse_update() RETURNS trigger LANGUAGE plpgsql AS"
                      " $$ BEGIN RAISE EXCEPTION 'read only'; END $$");
        execElsewhere("users.db", "CREATE TRIGGER read_only BEFORE UPDATE ON {table}"
                                  " FOR EACH ROW EXECUTE FUNCTION refuse_update()");
    } else {
        execElsewhere("users.db", "CREATE TRIGGER read_only BEFORE UPDATE ON {table}"
                                  " BEGIN SELECT RAISE(ABORT, 'read only'); END");
    }
    auto gatehold = bound();
    DialogScript person;
    typeLogin(person, "amy", "pw-amy");
    ASSERT_TRUE(LoginAs(*gatehold, person));
    EXPECT_TRUE(person.boxes().empty());
    EXPECT_EQ(gatehold->CurrentUser().UserName, "amy");
    EXPECT_EQ(gatehold->CurrentUser().AccessLevel, 3);
    EXPECT_EQ(usersTable(*gatehold).State(), dsBrowse);
    EXPECT_EQ(storedPassword("amy"), EncryptPassword("pw-amy"));
}

TEST_P(HashedLoginTest, TheOwnPasswordChangeStoresAFreshHash)
{
    switchToHashes();
    auto gatehold = bound();
    {
        DialogScript person;
        typeLogin(person, "zed", "zz");
        ASSERT_TRUE(LoginAs(*gatehold, person));
    }
    const std::string atLogin = storedPassword("zed");
    DialogScript change;
    typeChange(change, "zz", "quiet river stones").answer(QMessageBox::Ok);
    ChangePassword(*gatehold, change);
    ASSERT_EQ(change.boxes().size(), 1u);
    EXPECT_EQ(change.boxes()[0].text.toStdString(), "Password changed");
    expectHashOf("zed", "quiet river stones");
    EXPECT_NE(storedPassword("zed"), atLogin);

    // The same password, written again: a new salt, a new form.
    const std::string first = storedPassword("zed");
    DialogScript again;
    typeChange(again, "quiet river stones", "quiet river stones").answer(QMessageBox::Ok);
    ChangePassword(*gatehold, again);
    ASSERT_EQ(again.boxes().size(), 1u);
    EXPECT_EQ(again.boxes()[0].text.toStdString(), "Password changed");
    expectHashOf("zed", "quiet river stones");
    EXPECT_NE(storedPassword("zed"), first);
    gatehold.reset(); // one component on the table at a time
    EXPECT_TRUE(logsIn("zed", "quiet river stones"));
    refused("zed", "zz");
}

// Upgraded at once, the table holds only hashes; the cipher form of a
// password someone knows, written into a row with plain SQL as whoever can
// write the table could, logs nobody in and is on the trail.
TEST_P(HashedLoginTest, AfterTheUpgradeACipherFormWrittenIntoARowIsRefused)
{
    {
        SessionPassword key(EncipherPassword(kTablePassword));
        auto table = openUsers();
        table->SetSetting(kAuditSetting, "on");
        TUsersTable(*table).SetStorage(kHashedMin);
        EXPECT_EQ(TUsersTable(*table).HashLegacyRows(), long(Accounts().size()));
    }
    // Every row moved without a login, and each logs in with its password.
    for (const UserRow &account : Accounts())
        expectHashOf(account.name, account.password);
    for (const UserRow &account : Accounts())
        EXPECT_TRUE(logsIn(account.name, account.password)) << account.name;

    const std::string hex =
        QByteArray::fromStdString(EncryptPassword("owned")).toHex().toStdString();
    execElsewhere("users.db", "UPDATE {table} SET \"Password\" = "
                                  + (GetParam() == Engine::Server ? "'\\x" + hex + "'::bytea"
                                                                  : "X'" + hex + "'")
                                  + " WHERE \"User Name\" = 'amy'");
    ASSERT_EQ(storedPassword("amy"), EncryptPassword("owned"));
    refused("amy", "owned");
    refused("amy", "pw-amy");
    EXPECT_EQ(storedPassword("amy"), EncryptPassword("owned"));
    SessionPassword key(EncipherPassword(kTablePassword));
    const TAuditRecord last = TAuditTrail(*openUsers()).Since(0).back();
    EXPECT_EQ(last.Event, AuditEvent::LoginFailed);
    EXPECT_EQ(last.UserName, "amy");
    EXPECT_EQ(last.Detail, "password not a hash");
}

INSTANTIATE_TEST_SUITE_P(Engines, HashedLoginTest, ::testing::Values(Engine::File, Engine::Server),
                         EngineName);

} // namespace
} // namespace gatehold::testing
