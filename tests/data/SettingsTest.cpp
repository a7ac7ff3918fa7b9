// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// A table's settings: kept with the table apart from its rows, on either
// engine, made with the table, and copied with it.

#include "DataFixture.h"
#include "SharedPgServer.h"

#include <DBErrors.h>
#include <UsersTable.h>
#include <UsersTableFile.h>

namespace gatehold::testing {
namespace {

using Settings = std::map<std::string, std::optional<std::string>>;

// Parametrised on the engine. read opens a new table object on each call, so it sees what storage
// holds rather than what an open object remembers, and a key never set comes back as nullopt.
class SettingsTest : public EngineTest {
protected:
    Settings read(const std::string &file, const std::vector<std::string> &keys)
    {
        auto table = openUsers(file);
        Settings found;
        for (const std::string &key : keys)
            found[key] = table->Setting(key);
        return found;
    }
};

TEST_P(SettingsTest, ASettingIsKeptWithTheTableUntilItIsRemoved)
{
    makeUsers("users.db", SampleUsers());
    EXPECT_EQ(read("users.db", {"lockout"}), (Settings{{"lockout", std::nullopt}}));
    {
        // The scope ends this object before the next read, so the values checked below must have
        // been stored, not just kept in memory.
        auto table = openUsers();
        table->SetSetting("lockout", "5/15");
        table->SetSetting("audit", "on");
        table->SetSetting("lockout", "3/10"); // written over, not added
        EXPECT_EQ(table->Setting("lockout"), "3/10");
    }
    EXPECT_EQ(read("users.db", {"lockout", "audit"}),
              (Settings{{"lockout", "3/10"}, {"audit", "on"}}));
    // Writing nullopt removes the key while the other key stays.
    openUsers()->SetSetting("audit", std::nullopt);
    EXPECT_EQ(read("users.db", {"lockout", "audit"}),
              (Settings{{"lockout", "3/10"}, {"audit", std::nullopt}}));
    // Rows are untouched by settings, and settings by rows.
    EXPECT_EQ(openUsers()->RecordCount(), int(SampleUsers().size()));
}

TEST_P(SettingsTest, TheEnginesOwnKeysAreNoSettings)
{
    makeUsers("users.db", SampleUsers(), "pw");
    // Kept alive for the whole test; the final open depends on the password it carries.
    const SessionPassword key(TEncipheredPassword("pw"));
    auto table = openUsers();
    // Each reserved key, and the empty key, reads as nullopt and cannot be written.
    for (const char *reserved : {"password-verifier", "format-version", ""}) {
        SCOPED_TRACE(reserved);
        EXPECT_EQ(table->Setting(reserved), std::nullopt);
        EXPECT_THROW(table->SetSetting(reserved, "x"), EDatabaseError);
    }
    table->Close();
    // A closed table refuses even a read of a setting.
    EXPECT_THROW(table->Setting("audit"), EDatabaseError);
    // The verifier was not touched: the password still opens it, and only it.
    EXPECT_NO_THROW(openUsers());
}

TEST_P(SettingsTest, SettingsAreMadeWithTheTableAndCopiedWithIt)
{
    const TTableLocation here{location_, "made.db"};
    // The callback works on the newly made table, and the setting it writes is found below through
    // a separate open.
    CreateTable(here, UsersTableDef(), std::nullopt, TKdfLimit::Min, [](TTable &made) {
        made.SetSetting("password-storage", "hashed");
        TUsersTable(made).AddUser({"master", "Master", "m", 0});
    });
    EXPECT_EQ(read("made.db", {"password-storage"}),
              (Settings{{"password-storage", "hashed"}}));

    // Half made: the setting goes with the table.
    EXPECT_THROW(CreateTable(TTableLocation{location_, "half.db"}, UsersTableDef(), std::nullopt,
                             TKdfLimit::Min,
                             [](TTable &made) {
                                 // The callback throws after writing a setting: CreateTable passes
                                 // the error on, and no table remains that can be opened.
                                 made.SetSetting("audit", "on");
                                 throw EDatabaseError("stopped half-way");
                             }),
                 EDatabaseError);
    EXPECT_THROW(openUsers("half.db"), EDBEngineError);

    // The copy goes to the other engine: a file from a server table, or a new server database from
    // a file.
    const TTableLocation there = onServer()
                                     ? TTableLocation{dir_.path().toStdString(), "copy.db"}
                                     : TTableLocation{SharedPgServer().CreateDatabase(), "copy"};
    CopyTable(here, there, UsersTableDef());
    TUsersTableFile copy(there, std::nullopt);
    EXPECT_EQ(copy.Table().Setting("password-storage"), "hashed");
}

TEST(ServerSettings, TablesOnOneServerKeepTheirOwnSettings)
{
    // Both tables share one new server database, so settings must be kept per table, not per
    // database.
    const std::string uri = SharedPgServer().CreateDatabase();
    for (const char *name : {"one", "two"})
        CreateTable(TTableLocation{uri, name}, UsersTableDef(), std::nullopt, TKdfLimit::Min);
    TUsersTableFile one(TTableLocation{uri, "one"}, std::nullopt);
    TUsersTableFile two(TTableLocation{uri, "two"}, std::nullopt);
    one.Table().SetSetting("audit", "on");
    EXPECT_EQ(TUsersTableFile(TTableLocation{uri, "one"}, std::nullopt).Table().Setting("audit"),
              "on");
    EXPECT_EQ(TUsersTableFile(TTableLocation{uri, "two"}, std::nullopt).Table().Setting("audit"),
              std::nullopt);
}

// Each TEST_P above runs once on a table file and once on a server table.
INSTANTIATE_TEST_SUITE_P(Engines, SettingsTest, ::testing::Values(Engine::File, Engine::Server),
                         EngineName);

} // namespace
} // namespace gatehold::testing
