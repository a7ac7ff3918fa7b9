// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "DataFixture.h"

#include <DBErrors.h>

#include <algorithm>
#include <filesystem>

using namespace gatehold;
using namespace gatehold::testing;

namespace {

// True when any entry of the session's password list equals the password's bytes. It tells only
// whether the password is there, not how many times it was added.
bool sessionHas(const TEncipheredPassword &password)
{
    const auto passwords = Session->Passwords();
    return std::find(passwords.begin(), passwords.end(), password.Bytes()) != passwords.end();
}

TEST(SessionTest, EachAddIsUndoneByOneRemove)
{
    // Three bytes with a NUL in the middle, so a comparison that stopped at the first NUL would
    // take it for the one-byte "p".
    const TEncipheredPassword password(std::string("p\0w", 3));
    Session->RemovePassword(password); // not there: nothing happens
    EXPECT_FALSE(sessionHas(password));
    // Added twice on purpose. The first remove below must leave it in place, so the session counts
    // adds rather than merely recording the password.
    Session->AddPassword(password);
    Session->AddPassword(password);
    EXPECT_FALSE(sessionHas(TEncipheredPassword("p"))); // bytes, not a C string
    Session->RemovePassword(password);
    EXPECT_TRUE(sessionHas(password));
    Session->RemovePassword(password);
    EXPECT_FALSE(sessionHas(password));
}

TEST(SessionTest, AliasesAreRegisteredAndDeleted)
{
    EXPECT_FALSE(Session->IsAlias("dbAlias"));
    Session->DeleteAlias("dbAlias"); // unknown: nothing happens
    Session->AddStandardAlias("dbAlias", "/tmp");
    EXPECT_TRUE(Session->IsAlias("dbAlias"));
    // Alias names compare with case, so the same letters in another case name an unregistered
    // alias.
    EXPECT_FALSE(Session->IsAlias("dbalias"));
    EXPECT_EQ(Session->AliasPath("dbAlias"), "/tmp");
    // Registering a name already taken throws instead of replacing its path.
    EXPECT_THROW(Session->AddStandardAlias("dbAlias", "/var"), EDatabaseError);
    Session->DeleteAlias("dbAlias");
    EXPECT_FALSE(Session->IsAlias("dbAlias"));
}

class DatabaseTest : public DataTest {};

TEST_F(DatabaseTest, ConnectingMakesTheNameKnownToTheSession)
{
    // The session hands back the very object the fixture connected, and forgets the name once that
    // object is closed.
    EXPECT_EQ(Session->FindDatabase("dbTest"), database_.get());
    EXPECT_EQ(database_->Directory(), dir_.path().toStdString());
    database_->Close();
    EXPECT_EQ(Session->FindDatabase("dbTest"), nullptr);
}

TEST_F(DatabaseTest, ConnectRefusesWhatCannotWork)
{
    // A database with a driver but no name cannot open and stays disconnected.
    TDatabase unnamed;
    unnamed.SetDriverName("STANDARD");
    EXPECT_THROW(unnamed.Open(), EDatabaseError);
    EXPECT_FALSE(unnamed.Connected());

    // A second object under a name already connected is refused, and the session still maps the
    // name to the first.
    TDatabase twin;
    twin.SetDatabaseName("dbTest");
    twin.SetDriverName("STANDARD");
    EXPECT_THROW(twin.Open(), EDatabaseError);
    EXPECT_EQ(Session->FindDatabase("dbTest"), database_.get());

    TDatabase odbc;
    odbc.SetDatabaseName("dbOdbc");
    odbc.SetDriverName("ODBC");
    EXPECT_THROW(odbc.Open(), EDatabaseError);

    EXPECT_THROW(database_->SetDatabaseName("renamed"), EDatabaseError); // while connected
}

TEST_F(DatabaseTest, ParamsAreNameValueLines)
{
    TStringList &params = database_->Params();
    params.Clear();
    params.Add("USER NAME=bob");
    params.Add("path=/first");
    params.Add("PATH=/second");
    EXPECT_EQ(params.Count(), 3);
    EXPECT_EQ(params.Values("PATH"), "/first"); // the first, names without case
    EXPECT_EQ(params.Values("USER NAME"), "bob");
    // Lookup needs the whole name: a prefix of an existing one gives the empty string, not an
    // error.
    EXPECT_EQ(params.Values("PAT"), "");
}

TEST_F(DatabaseTest, DisconnectingClosesEveryTableOpenedThroughIt)
{
    makeUsers("users.db", SampleUsers());
    makeUsers("other.db", {});
    auto users = openUsers("users.db");
    auto other = openUsers("other.db");
    // Never opened, so it does not join the database's list, and the count below is two although
    // three tables exist.
    TTable unopened;
    EXPECT_EQ(database_->DataSetCount(), 2);
    // Closing the database deactivates each table opened through it and empties its list.
    database_->Close();
    EXPECT_FALSE(users->Active());
    EXPECT_FALSE(other->Active());
    EXPECT_EQ(database_->DataSetCount(), 0);

    database_->Open();
    users->Open(); // the name is connected again
    EXPECT_EQ(users->RecordCount(), 5);
    users.reset(); // a destroyed table leaves the list
    EXPECT_EQ(database_->DataSetCount(), 0);
}

TEST_F(DatabaseTest, TablesOpenUnderAnAliasOrFailNamingTheCause)
{
    makeUsers("users.db", SampleUsers());
    TTable table;
    table.SetTableName("users.db");
    table.SetDatabaseName("dbNowhere");
    // No database or alias is known under this name, so the open throws.
    EXPECT_THROW(table.Open(), EDatabaseError);

    // An alias to the fixture's directory makes the same name usable without any TDatabase object.
    Session->AddStandardAlias("dbNowhere", dir_.path().toStdString());
    table.Open();
    EXPECT_EQ(table.RecordCount(), 5);
    table.Close();
    Session->DeleteAlias("dbNowhere");

    // A connected database with no directory: the table is then reported as not found, by error
    // code, rather than opened.
    TDatabase noPath;
    noPath.SetDatabaseName("dbNoPath");
    noPath.SetDriverName("STANDARD");
    noPath.Open();
    table.SetDatabaseName("dbNoPath");
    try {
        table.Open();
        FAIL() << "opened without a directory";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.ErrorCode(), TDBErrorCode::TableNotFound);
    }

    table.SetDatabaseName("dbTest");
    table.SetTableName("missing.db");
    try {
        table.Open();
        FAIL() << "opened a missing file";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.ErrorCode(), TDBErrorCode::TableNotFound);
        // The message carries the full path of the file looked for.
        EXPECT_NE(e.Message().find(path("missing.db")), std::string::npos) << e.Message();
    }
    EXPECT_FALSE(std::filesystem::exists(path("missing.db"))); // opening never creates

    table.SetTableName("");
    EXPECT_THROW(table.Open(), EDatabaseError);
}

} // namespace
