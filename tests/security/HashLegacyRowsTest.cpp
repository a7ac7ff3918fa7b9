// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// A users table upgraded to hashes at once: every legacy row becomes a hash
// without its owner's login, and from then on a cipher form written into a
// row behind the system's back logs nobody in.

#include "DataFixture.h"

#include <AuditTrail.h>
#include <Authenticator.h>
#include <DBErrors.h>
#include <PasswordCipher.h>
#include <UsersTable.h>
#include <UsersTableFile.h>

#include <QByteArray>

#include <functional>
#include <map>

namespace gatehold::testing {
namespace {

const TPasswordStorage kHashedMin{true, TKdfLimit::Min};

// Passwords the cipher handles oddly: empty, a zero byte inside, the longest.
const std::vector<UserRow> &LegacyPeople()
{
    static const std::vector<UserRow> people = {
        {"master", "Master", 0, "m-secret"},
        {"amy", "Pond, Amy", 3, "pw-amy"},
        {"bob", "Adams, Bob", 5, std::string("b\0b\xff", 4)},
        {"zed", "Brown, Zed", 10, ""},
        {"max", "Long, Max", 1, std::string(kMaxPasswordBytes, 'x')},
    };
    return people;
}

// What a row holds besides its password.
struct OtherFields {
    std::string realName;
    long long userId, access;
    bool operator==(const OtherFields &) const = default;
};

class HashLegacyRowsTest : public EngineTest {
protected:
    // A legacy table of LegacyPeople() in their cipher forms, switched to
    // hashes as the tool did before the upgrade moved rows: one row written
    // since holds a hash, and one row's password is damaged (NULL).
    void makeHalfMovedTable()
    {
        std::vector<UserRow> rows = LegacyPeople();
        for (UserRow &row : rows)
            row.password = EncryptPassword(row.password);
        rows.push_back({"nul", "Damaged, Nul", 4, EncryptPassword("pw-nul")});
        makeUsers(file_, rows);
        auto table = openUsers(file_);
        const TUsersTable users(*table);
        users.SetStorage(kHashedMin);
        users.AddUser({"hal", "Hashed, Hal", "pw-hal", 2});
        table->SetSetting(kAuditSetting, "on");
        table.reset();
        writeNull(file_, UsersField::Password, "BLOB", "\"User Name\" = 'nul'");
    }

    // Every row's fields but the password, by user name.
    std::map<std::string, OtherFields> otherFields()
    {
        std::map<std::string, OtherFields> rows;
        auto table = openUsers(file_);
        for (table->First(); !table->Eof(); table->Next())
            rows[table->FieldByName(UsersField::UserName).AsString()] = {
                table->FieldByName(UsersField::RealName).AsString(),
                table->FieldByName(UsersField::UserId).AsLargeInt(),
                table->FieldByName(UsersField::Access).AsLargeInt()};
        return rows;
    }

    std::optional<std::string> stored(const std::string &user)
    {
        auto table = openUsers(file_);
        EXPECT_TRUE(TUsersTable(*table).FindUser(user)) << user;
        const TField &field = table->FieldByName(UsersField::Password);
        return field.IsNull() ? std::nullopt : std::optional(field.AsString());
    }

    // Writes the cipher form of `password` into the row of `user` with plain
    // SQL, as whoever can write the table could.
    void writeCipherForm(const std::string &user, const std::string &password)
    {
        const std::string hex =
            QByteArray::fromStdString(EncryptPassword(password)).toHex().toStdString();
        const std::string literal = onServer() ? "'\\x" + hex + "'::bytea" : "X'" + hex + "'";
        execElsewhere(file_, "UPDATE {table} SET \"Password\" = " + literal
                                      + " WHERE \"User Name\" = '" + user + "'");
    }

    std::vector<TAuditRecord> trail() { return TAuditTrail(*openUsers(file_)).Since(0); }

    // The table the helpers work on; a case that makes several names each.
    std::string file_ = "users.db";
};

TEST_P(HashLegacyRowsTest, EveryLegacyRowBecomesAHashAtOnceAndEachOwnerLogsInAsBefore)
{
    makeHalfMovedTable();
    const std::map<std::string, OtherFields> before = otherFields();
    const std::optional<std::string> halHash = stored("hal");
    ASSERT_TRUE(halHash && IsPasswordHash(*halHash));
    const std::size_t entries = trail().size();
    {
        auto table = openUsers();
        const TUsersTable users(*table);
        EXPECT_FALSE(users.CipherFormsRefused());
        EXPECT_EQ(users.LegacyRowCount(), long(LegacyPeople().size()));
        EXPECT_EQ(users.HashLegacyRows(), long(LegacyPeople().size()));
        EXPECT_EQ(table->State(), dsBrowse);
        EXPECT_TRUE(users.CipherFormsRefused());
        EXPECT_EQ(users.LegacyRowCount(), 0);
        // Nothing is left to move: a second run writes nothing.
        EXPECT_EQ(users.HashLegacyRows(), 0);
    }
    EXPECT_EQ(otherFields(), before);
    EXPECT_EQ(stored("hal"), halHash);
    EXPECT_EQ(stored("nul"), std::nullopt);
    // One entry for the whole move, none for the run that moved nothing,
    // and no form of any password in it.
    const std::vector<TAuditRecord> after = trail();
    ASSERT_EQ(after.size(), entries + 1);
    EXPECT_EQ(after.back().Event, AuditEvent::SettingsChanged);
    EXPECT_EQ(after.back().UserName, "");
    EXPECT_EQ(after.back().Detail, std::to_string(LegacyPeople().size()) + " passwords moved to hashes");

    auto table = openUsers();
    const TAuthenticator authenticator(*table);
    for (const UserRow &person : LegacyPeople()) {
        SCOPED_TRACE(person.name);
        const std::optional<std::string> form = stored(person.name);
        ASSERT_TRUE(form);
        EXPECT_TRUE(IsPasswordHash(*form)) << *form;
        EXPECT_NE(*form, EncryptPassword(person.password));
        EXPECT_EQ(authenticator.Attempt(person.name, person.password + "x").Outcome,
                  TLoginOutcome::InvalidPassword);
        EXPECT_EQ(authenticator.Attempt(person.name, person.password).Outcome,
                  TLoginOutcome::LoggedIn);
        // Already in the table's form: the login leaves it as it is.
        EXPECT_EQ(stored(person.name), form);
    }
    EXPECT_EQ(authenticator.Attempt("hal", "pw-hal").Outcome, TLoginOutcome::LoggedIn);
    EXPECT_EQ(authenticator.Attempt("nul", "pw-nul").Outcome, TLoginOutcome::InvalidPassword);
    EXPECT_EQ(authenticator.Attempt("nul", "").Outcome, TLoginOutcome::InvalidPassword);
}

TEST_P(HashLegacyRowsTest, ATableThatDoesNotStoreHashesIsNotMoved)
{
    std::vector<UserRow> rows = LegacyPeople();
    for (UserRow &row : rows)
        row.password = EncryptPassword(row.password);
    makeUsers("users.db", rows);
    auto table = openUsers();
    const TUsersTable users(*table);
    EXPECT_THROW(users.HashLegacyRows(), EDatabaseError);
    EXPECT_FALSE(users.CipherFormsRefused());
    EXPECT_EQ(users.LegacyRowCount(), long(rows.size()));
    EXPECT_EQ(stored("amy"), EncryptPassword("pw-amy"));
}

// A cipher form put into a row of a table that holds only hashes: the
// shortest way to log in as anyone, for whoever can write the table.
TEST_P(HashLegacyRowsTest, ACipherFormInATableOfHashesIsRefusedAndRecorded)
{
    const struct {
        const char *how;
        std::function<void()> make;
    } tables[] = {
        {"made with hashes",
         [&] {
             CreateUsersTable(onServer() ? TTableLocation{location_, file_}
                                         : TableFileLocation(path(file_)),
                              std::nullopt, {{"master", "Master", "m-secret", 0}},
                              TKdfLimit::Min, kHashedMin, {{kAuditSetting, "on"}});
         }},
        {"upgraded",
         [&] {
             makeHalfMovedTable();
             TUsersTable(*openUsers(file_)).HashLegacyRows();
         }},
    };
    for (const auto &made : tables) {
        SCOPED_TRACE(made.how);
        file_ = "users" + std::to_string(&made - tables) + ".db";
        made.make();
        writeCipherForm("master", "owned");
        auto table = openUsers(file_);
        const TUsersTable users(*table);
        ASSERT_TRUE(users.FindUser("master"));
        const long long masterId = table->FieldByName(UsersField::UserId).AsLargeInt();
        EXPECT_EQ(table->FieldByName(UsersField::Password).AsString(), EncryptPassword("owned"));
        EXPECT_FALSE(users.PasswordMatches("owned"));
        EXPECT_EQ(users.PasswordRefusal("owned"), "password not a hash");
        EXPECT_EQ(users.LegacyUserIds(), std::vector<long long>{masterId});

        // Refused as a wrong password is, whatever is typed, and on the trail.
        const TAuthenticator authenticator(*table);
        for (const std::string typed : {"owned", "m-secret", ""}) {
            SCOPED_TRACE(typed);
            const TLoginAttempt attempt = authenticator.Attempt("master", typed);
            EXPECT_EQ(attempt.Outcome, TLoginOutcome::InvalidPassword);
            const TAuditRecord last = trail().back();
            EXPECT_EQ(last.Event, AuditEvent::LoginFailed);
            EXPECT_EQ(last.UserName, "master");
            EXPECT_EQ(last.Detail, "password not a hash");
        }
        // Never turned into a hash that would let its writer in: not at
        // login, not by another upgrade.
        EXPECT_FALSE(users.MoveOverAfterLogin("owned"));
        EXPECT_EQ(users.HashLegacyRows(), 0);
        EXPECT_EQ(stored("master"), EncryptPassword("owned"));
        // Once the password is set anew, a wrong one is worded as before.
        table.reset();
        auto again = openUsers(file_);
        ASSERT_TRUE(TUsersTable(*again).FindUser("master"));
        TUsersTable(*again).ChangePassword("m-new");
        EXPECT_EQ(TAuthenticator(*again).Attempt("master", "m-old").Outcome,
                  TLoginOutcome::InvalidPassword);
        EXPECT_EQ(trail().back().Detail, "invalid password");
        EXPECT_EQ(TAuthenticator(*again).Attempt("master", "m-new").Outcome,
                  TLoginOutcome::LoggedIn);
    }
}

// Until the upgrade has moved every row, cipher forms log in and move over
// at login as they always did; a table set back to the cipher accepts them
// again.
TEST_P(HashLegacyRowsTest, ATableNotUpgradedStillLogsInFromTheCipherAndMovesRowsOver)
{
    const struct {
        const char *how;
        std::function<void()> make;
        bool hashedNow; // whether a login moves the row over
    } tables[] = {
        {"switched to hashes, rows not moved", [&] { makeHalfMovedTable(); }, true},
        {"upgraded, then set back to the cipher",
         [&] {
             makeHalfMovedTable();
             auto table = openUsers(file_);
             TUsersTable(*table).HashLegacyRows();
             TUsersTable(*table).SetStorage(kLegacyCipher);
         },
         false},
    };
    for (const auto &made : tables) {
        SCOPED_TRACE(made.how);
        file_ = "users" + std::to_string(&made - tables) + ".db";
        made.make();
        writeCipherForm("amy", "pw-amy-2");
        auto table = openUsers(file_);
        EXPECT_FALSE(TUsersTable(*table).CipherFormsRefused());
        EXPECT_EQ(table->Setting(kLegacyRowsSetting), std::nullopt);
        const TAuthenticator authenticator(*table);
        EXPECT_EQ(authenticator.Attempt("amy", "pw-amy").Outcome, TLoginOutcome::InvalidPassword);
        EXPECT_EQ(trail().back().Detail, "invalid password");
        EXPECT_EQ(authenticator.Attempt("amy", "pw-amy-2").Outcome, TLoginOutcome::LoggedIn);
        const std::optional<std::string> form = stored("amy");
        ASSERT_TRUE(form);
        EXPECT_EQ(IsPasswordHash(*form), made.hashedNow);
        EXPECT_EQ(authenticator.Attempt("amy", "pw-amy-2").Outcome, TLoginOutcome::LoggedIn);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, HashLegacyRowsTest,
                         ::testing::Values(Engine::File, Engine::Server), EngineName);

} // namespace
} // namespace gatehold::testing
