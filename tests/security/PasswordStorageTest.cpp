// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// How a users table stores "Password": the legacy cipher, or Argon2id hashes
// once the table says so; both read at login while a table moves over.

#include "DataFixture.h"

#include <DBErrors.h>
#include <NameDigest.h>
#include <PasswordCipher.h>
#include <UsersTable.h>
#include <UsersTableFile.h>

#include <sodium.h>

namespace gatehold::testing {
namespace {

const TPasswordStorage kHashedMin{true, TKdfLimit::Min};

// Passwords the cipher handles oddly: empty, a zero byte inside, the longest.
const std::vector<TUserEntry> &People()
{
    static const std::vector<TUserEntry> people = {
        {"amy", "Pond, Amy", "pw-amy", 3},
        {"bob", "Adams, Bob", std::string("b\0b", 3), 5},
        {"cat", "Cole, Cat", "pw-amy", 5}, // the same password as amy
        {"zed", "Brown, Zed", "", 10},
        {"max", "Long, Max", std::string(kMaxPasswordBytes, 'x'), 1},
    };
    return people;
}

class PasswordStorageTest : public EngineTest {
protected:
    TTableLocation here(const std::string &file) const
    {
        return onServer() ? TTableLocation{location_, file} : TableFileLocation(path(file));
    }

    // A table made as before there was a choice: no setting at all.
    void makeWithoutSetting(const std::string &file, const std::vector<TUserEntry> &users)
    {
        CreateTable(here(file), UsersTableDef(), std::nullopt, TKdfLimit::Min, [&](TTable &made) {
            for (const TUserEntry &user : users)
                TUsersTable(made).AddUser(user);
        });
    }

    static std::string stored(TTable &table, const std::string &user)
    {
        EXPECT_TRUE(TUsersTable(table).FindUser(user)) << user;
        return table.FieldByName(UsersField::Password).AsString();
    }

    // Every row logs in with its password and with nothing else.
    static void expectLogins(TTable &table, const std::vector<TUserEntry> &users)
    {
        const TUsersTable rows(table);
        for (const TUserEntry &user : users) {
            SCOPED_TRACE(user.UserName);
            ASSERT_TRUE(rows.FindUser(user.UserName));
            EXPECT_TRUE(rows.PasswordMatches(user.Password));
            EXPECT_FALSE(rows.PasswordMatches(user.Password + "x"));
            EXPECT_FALSE(rows.PasswordMatches("x" + user.Password));
        }
    }
};

TEST_P(PasswordStorageTest, AHashedTableNeverHoldsAFormTheCipherTurnsBackIntoThePassword)
{
    CreateUsersTable(here("users.db"), std::nullopt, {People()[0], People()[1]}, TKdfLimit::Min,
                     kHashedMin);
    std::vector<TUserEntry> now = People();
    {
        auto table = openUsers();
        const TUsersTable users(*table);
        EXPECT_EQ(users.Storage(), kHashedMin);
        // Every way this system writes a password: made with the table,
        // added, changed.
        for (std::size_t i = 2; i < now.size(); ++i)
            users.AddUser(now[i]);
        ASSERT_TRUE(users.FindUser("bob"));
        now[1].Password = "n3w-b0b";
        users.ChangePassword(now[1].Password);
    }
    auto table = openUsers();
    for (const TUserEntry &user : now) {
        SCOPED_TRACE(user.UserName);
        const std::string form = stored(*table, user.UserName);
        EXPECT_TRUE(IsPasswordHash(form)) << form;
        EXPECT_NE(DecryptPassword(form), user.Password);
        EXPECT_NE(form, EncryptPassword(user.Password));
        if (!user.Password.empty()) {
            EXPECT_EQ(form.find(user.Password), std::string::npos);
            EXPECT_EQ(form.find(EncryptPassword(user.Password)), std::string::npos);
        }
    }
    // Salted: one password, two forms.
    EXPECT_NE(stored(*table, "amy"), stored(*table, "cat"));
    expectLogins(*table, now);
    EXPECT_EQ(TUsersTable(*table).LegacyRowCount(), 0);
}

TEST_P(PasswordStorageTest, ATableWithoutTheSettingKeepsTheCipherAndIsNeverMovedOver)
{
    makeWithoutSetting("users.db", People());
    auto table = openUsers();
    const TUsersTable users(*table);
    EXPECT_EQ(users.Storage(), kLegacyCipher);
    EXPECT_EQ(table->Setting(kPasswordStorageSetting), std::nullopt);
    for (const TUserEntry &user : People()) {
        SCOPED_TRACE(user.UserName);
        EXPECT_EQ(stored(*table, user.UserName), EncryptPassword(user.Password));
        ASSERT_TRUE(users.PasswordMatches(user.Password));
        EXPECT_FALSE(users.MoveOverAfterLogin(user.Password));
        EXPECT_EQ(stored(*table, user.UserName), EncryptPassword(user.Password));
    }
    users.ChangePassword("still-legacy");
    EXPECT_EQ(stored(*table, People().back().UserName), EncryptPassword("still-legacy"));
    EXPECT_EQ(users.LegacyRowCount(), long(People().size()));
    // Asked for by name, the legacy form is written the same way.
    CreateUsersTable(here("named.db"), std::nullopt, {People()[0]}, TKdfLimit::Min, kLegacyCipher);
    auto named = openUsers("named.db");
    EXPECT_EQ(stored(*named, "amy"), EncryptPassword("pw-amy"));
    EXPECT_EQ(TUsersTable(*named).Storage(), kLegacyCipher);
}

TEST_P(PasswordStorageTest, ATableHoldingBothFormsLogsEveryoneInAndMovesEachRowOverOnce)
{
    makeWithoutSetting("users.db", People());
    std::vector<TUserEntry> now = People();
    {
        auto table = openUsers();
        const TUsersTable users(*table);
        users.SetStorage(kHashedMin);
        users.AddUser({"new", "New, Ned", "pw-new", 4});
        now.push_back({"new", "New, Ned", "pw-new", 4});
        ASSERT_TRUE(users.FindUser("amy"));
        now[0].Password = "pw-amy-2";
        users.ChangePassword(now[0].Password);
    }
    auto table = openUsers();
    const TUsersTable users(*table);
    EXPECT_EQ(users.Storage(), kHashedMin);
    EXPECT_TRUE(IsPasswordHash(stored(*table, "new")));
    EXPECT_TRUE(IsPasswordHash(stored(*table, "amy")));
    EXPECT_EQ(users.LegacyRowCount(), long(People().size()) - 1);
    expectLogins(*table, now);

    for (const TUserEntry &user : now) {
        SCOPED_TRACE(user.UserName);
        const std::string before = stored(*table, user.UserName);
        const bool legacy = !IsPasswordHash(before);
        EXPECT_EQ(users.MoveOverAfterLogin(user.Password), legacy);
        EXPECT_EQ(table->State(), dsBrowse);
        const std::string after = stored(*table, user.UserName);
        EXPECT_TRUE(IsPasswordHash(after));
        EXPECT_EQ(after == before, !legacy);
        EXPECT_NE(DecryptPassword(after), user.Password);
        // Once moved, a row stays as it is.
        EXPECT_FALSE(users.MoveOverAfterLogin(user.Password));
        EXPECT_EQ(stored(*table, user.UserName), after);
    }
    EXPECT_EQ(users.LegacyRowCount(), 0);
    table.reset();
    auto reopened = openUsers();
    expectLogins(*reopened, now);

    // A new cost for the table: the hashes of the old one move at login too.
    const TPasswordStorage interactive{true, TKdfLimit::Interactive};
    TUsersTable(*reopened).SetStorage(interactive);
    ASSERT_TRUE(TUsersTable(*reopened).FindUser("amy"));
    const std::string minHash = reopened->FieldByName(UsersField::Password).AsString();
    EXPECT_TRUE(TUsersTable(*reopened).MoveOverAfterLogin(now[0].Password));
    const std::string interactiveHash = stored(*reopened, "amy");
    EXPECT_NE(interactiveHash, minHash);
    EXPECT_EQ(crypto_pwhash_str_needs_rehash(interactiveHash.c_str(),
                                             crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                             crypto_pwhash_MEMLIMIT_INTERACTIVE),
              0);
    EXPECT_TRUE(TUsersTable(*reopened).PasswordMatches(now[0].Password));
}

TEST_P(PasswordStorageTest, AMoveThatCannotBeWrittenLeavesTheRowAsAnotherWriterLeftIt)
{
    makeWithoutSetting("users.db", People());
    openUsers()->SetSetting(kPasswordStorageSetting, "hashed:min");
    auto login = openUsers();
    const TUsersTable users(*login);

    // Changed by someone else between the check and the move: the new
    // password stands, not a hash of the one just checked.
    ASSERT_TRUE(users.FindUser("amy"));
    ASSERT_TRUE(users.PasswordMatches("pw-amy"));
    {
        auto other = openUsers();
        ASSERT_TRUE(TUsersTable(*other).FindUser("amy"));
        TUsersTable(*other).ChangePassword("changed");
    }
    EXPECT_FALSE(users.MoveOverAfterLogin("pw-amy"));
    EXPECT_EQ(login->State(), dsBrowse);
    ASSERT_TRUE(users.FindUser("amy"));
    EXPECT_TRUE(users.PasswordMatches("changed"));
    EXPECT_FALSE(users.PasswordMatches("pw-amy"));

    // Deleted meanwhile: nothing is written, nothing raised.
    ASSERT_TRUE(users.FindUser("bob"));
    ASSERT_TRUE(users.PasswordMatches(People()[1].Password));
    {
        auto other = openUsers();
        ASSERT_TRUE(TUsersTable(*other).FindUser("bob"));
        other->Delete();
    }
    EXPECT_FALSE(users.MoveOverAfterLogin(People()[1].Password));
    EXPECT_EQ(login->State(), dsBrowse);
    EXPECT_FALSE(users.FindUser("bob"));
}

TEST_P(PasswordStorageTest, AStorageSettingNotKnownHereRefusesWritesButNotLogins)
{
    makeWithoutSetting("users.db", People());
    openUsers()->SetSetting(kPasswordStorageSetting, "scrypt");
    auto table = openUsers();
    const TUsersTable users(*table);
    EXPECT_THROW(users.Storage(), EDatabaseError);
    ASSERT_TRUE(users.FindUser("amy"));
    EXPECT_THROW(users.ChangePassword("other"), EDatabaseError);
    table->Cancel();
    EXPECT_TRUE(users.PasswordMatches("pw-amy"));
    EXPECT_FALSE(users.MoveOverAfterLogin("pw-amy"));
    EXPECT_EQ(table->State(), dsBrowse);
    EXPECT_EQ(stored(*table, "amy"), EncryptPassword("pw-amy"));
    EXPECT_THROW(users.AddUser({"new", "", "pw", 10}), EDatabaseError);
    table->Cancel();
    EXPECT_FALSE(users.FindUser("new"));
}

// "hashed:min", written by whoever can write the settings, would make every
// new hash cheap to guess: a program not told it may take that cost (as the
// test suite is, in its environment) refuses it, naming the setting.
TEST_P(PasswordStorageTest, ACostBelowTheLeastTakenIsRefusedUnlessTheProcessAllowsIt)
{
    makeWithoutSetting("users.db", People());
    openUsers()->SetSetting(kPasswordStorageSetting, "hashed:min");
    auto table = openUsers();
    const TUsersTable users(*table);
    EXPECT_EQ(users.Storage(), (TPasswordStorage{true, TKdfLimit::Min}));
    const QByteArray allowed = qgetenv("GATEHOLD_TEST_ONLY_WEAK_KDF");
    for (const char *value : {"", "0", "yes"}) {
        SCOPED_TRACE(value);
        qputenv("GATEHOLD_TEST_ONLY_WEAK_KDF", value);
        try {
            users.Storage();
            ADD_FAILURE() << "hashed:min taken";
        } catch (const EDatabaseError &e) {
            EXPECT_NE(std::string(e.what()).find("the setting 'password-storage' holds"
                                                 " 'hashed:min', a cost below the least"),
                      std::string::npos)
                << e.what();
        }
        EXPECT_THROW(users.AddUser({"new", "", "pw", 10}), EDatabaseError);
        table->Cancel();
        EXPECT_FALSE(users.FindUser("new"));
    }
    qputenv("GATEHOLD_TEST_ONLY_WEAK_KDF", allowed);
}

// The digest an unknown name costs is made at the cost most of the table's
// hashes were made at: after the storage moves to a higher cost, the hashes
// stay at the old one until their users log in, and an unknown name must
// cost what a known one's check costs until most have.
TEST_P(PasswordStorageTest, AnUnknownNameCostsWhatMostStoredHashesCost)
{
    CreateUsersTable(here("users.db"), std::nullopt, {People()[0], People()[1], People()[2]},
                     TKdfLimit::Min, kHashedMin);
    auto table = openUsers();
    const TUsersTable users(*table);
    // The digest of "ghost" at a cost, with the table's salt.
    const auto digestAt = [&](unsigned long long ops, std::size_t mem) {
        const std::string saltHex = table->Setting(kNameDigestSaltSetting).value_or("");
        unsigned char salt[crypto_pwhash_SALTBYTES];
        EXPECT_EQ(sodium_hex2bin(salt, sizeof salt, saltHex.data(), saltHex.size(), nullptr,
                                 nullptr, nullptr),
                  0);
        unsigned char out[16];
        EXPECT_EQ(crypto_pwhash(out, sizeof out, "ghost", 5, salt, ops, mem,
                                crypto_pwhash_ALG_ARGON2ID13),
                  0);
        char hex[17];
        sodium_bin2hex(hex, sizeof hex, out, 8);
        return "?" + std::string(hex);
    };
    const std::string atMin = NameDigest(*table, "ghost");
    EXPECT_EQ(atMin, digestAt(crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN));
    // Moved to interactive, as `upgrade --kdf interactive` does: the rows
    // are still at the least cost, and so is the digest.
    users.SetStorage({true, TKdfLimit::Interactive});
    EXPECT_EQ(NameDigest(*table, "ghost"), atMin);
    // Once most users' hashes are at the new cost, so is the digest; the
    // current row stays where it was.
    for (const char *name : {"amy", "bob"}) {
        ASSERT_TRUE(users.FindUser(name));
        users.ChangePassword(std::string("new-") + name);
    }
    ASSERT_TRUE(users.FindUser("cat"));
    EXPECT_EQ(NameDigest(*table, "ghost"),
              digestAt(crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE));
    EXPECT_EQ(table->FieldByName(UsersField::UserName).AsString(), "cat");
}

TEST_P(PasswordStorageTest, AHashWithAZeroByteOrTooLongMatchesNothing)
{
    makeWithoutSetting("users.db", {People()[0]});
    auto table = openUsers();
    const TUsersTable users(*table);
    ASSERT_TRUE(users.FindUser("amy"));
    char real[crypto_pwhash_STRBYTES];
    ASSERT_EQ(crypto_pwhash_str(real, "pw-amy", 6, crypto_pwhash_OPSLIMIT_MIN,
                                crypto_pwhash_MEMLIMIT_MIN),
              0);
    const std::string hash = real;
    for (const std::string &damaged :
         {hash + std::string("\0tail", 5), hash + std::string(crypto_pwhash_STRBYTES, 'A'),
          std::string("$argon2id$"), hash.substr(0, hash.size() - 4)}) {
        table->Edit();
        table->FieldByName(UsersField::Password).SetAsString(damaged);
        table->Post();
        EXPECT_FALSE(users.PasswordMatches("pw-amy")) << damaged.size();
        EXPECT_FALSE(users.PasswordMatches("")) << damaged.size();
    }
    table->Edit();
    table->FieldByName(UsersField::Password).SetAsString(hash);
    table->Post();
    EXPECT_TRUE(users.PasswordMatches("pw-amy"));
}

INSTANTIATE_TEST_SUITE_P(Engines, PasswordStorageTest,
                         ::testing::Values(Engine::File, Engine::Server), EngineName);

} // namespace
} // namespace gatehold::testing
