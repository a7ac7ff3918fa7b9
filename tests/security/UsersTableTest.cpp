// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// The users table: adding users, passwords, finding by name, reading rows
// fail-closed, creating a table whole or not at all, checking one.

#include "DataFixture.h"

#include <DBErrors.h>
#include <PasswordCipher.h>
#include <SessionPassword.h>
#include <UsersTable.h>
#include <UsersTableFile.h>

#include <algorithm>
#include <functional>

#include <chrono>
#include <filesystem>
#include <thread>

using namespace gatehold;
using namespace gatehold::testing;
using namespace std::chrono_literals;

namespace {

const std::vector<TUserEntry> kUsers = {
    {"master", "Master", "m", 0},
    {"amy", "Pond, Amy", "pw-amy", 3},
    {"bob", "Adams, Bob", std::string("b\0b", 3), 5},
    {"zed", "Brown, Zed", "", 10},
};

class UsersTableTest : public DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        // Legacy: the cases below read the cipher's stored forms.
        CreateUsersTable(path("users.db"), "table", kUsers, TKdfLimit::Min, kLegacyCipher);
    }

    // The files in the directory, hidden ones included.
    std::vector<std::string> files() const
    {
        std::vector<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(dir_.path().toStdString()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::vector<std::string> check() const { return CheckTable(path("users.db"), UsersTableDef()); }
};

TEST_F(UsersTableTest, UsersAreFoundByNameInEveryOrderAndTheOrderStays)
{
    TUsersTableFile file(path("users.db"), "table");
    const TUsersTable users = file.Users();
    for (const char *order : {UsersIndex::ByUserName, UsersIndex::ByRealName, UsersIndex::ByAccess}) {
        SCOPED_TRACE(order);
        file.Table().SetIndexFieldNames(order);
        for (const TUserEntry &user : kUsers) {
            ASSERT_TRUE(users.FindUser(user.UserName));
            const TUserRow row = users.CurrentUser();
            EXPECT_EQ(row.UserName, user.UserName);
            EXPECT_EQ(row.RealName, user.RealName);
            EXPECT_EQ(row.Access, user.Access);
            EXPECT_TRUE(users.PasswordMatches(user.Password));
            EXPECT_FALSE(users.PasswordMatches(user.Password + "x"));
            EXPECT_EQ(file.Table().FieldByName(UsersField::Password).AsString(),
                      EncryptPassword(user.Password));
        }
        EXPECT_FALSE(users.FindUser("Amy")); // exact, case-sensitive
        EXPECT_FALSE(users.FindUser("Brown, Zed")); // a real name is no user name
        EXPECT_EQ(file.Table().IndexFieldNames(), order);
    }
}

TEST_F(UsersTableTest, PasswordsAndLevelsChangeInTheRowFound)
{
    {
        TUsersTableFile file(path("users.db"), "table");
        ASSERT_TRUE(file.Users().FindUser("amy"));
        file.Users().ChangePassword("new");
        file.Users().ChangeAccess(9);
        EXPECT_EQ(file.Table().State(), dsBrowse);
    }
    TUsersTableFile again(path("users.db"), "table");
    ASSERT_TRUE(again.Users().FindUser("amy"));
    EXPECT_TRUE(again.Users().PasswordMatches("new"));
    EXPECT_FALSE(again.Users().PasswordMatches("pw-amy"));
    EXPECT_EQ(again.Users().CurrentUser().Access, 9);
    ASSERT_TRUE(again.Users().FindUser("bob"));
    EXPECT_TRUE(again.Users().PasswordMatches(std::string("b\0b", 3)));
}

// A taken name is refused with a code that callers act on, on insert and on
// rename alike, and the table is as it was.
TEST_F(UsersTableTest, ATakenNameIsAKeyViolationAndOtherRulesAConstraintViolation)
{
    TUsersTableFile file(path("users.db"), "table");
    const TUsersTable users = file.Users();
    const auto codeOf = [](const std::function<void()> &write) {
        try {
            write();
        } catch (const EDBEngineError &e) {
            return e.ErrorCode();
        }
        return TDBErrorCode::IOError;
    };
    EXPECT_EQ(codeOf([&] { users.AddUser({"amy", "Other Amy", "x", 0}); }),
              TDBErrorCode::KeyViolation);
    EXPECT_EQ(file.Table().State(), dsInsert);
    file.Table().Cancel();
    ASSERT_TRUE(users.FindUser("bob"));
    file.Table().Edit();
    file.Table().FieldByName(UsersField::UserName).SetAsString("amy");
    EXPECT_EQ(codeOf([&] { file.Table().Post(); }), TDBErrorCode::KeyViolation);
    file.Table().Cancel();
    EXPECT_EQ(file.Table().RecordCount(), int(kUsers.size()));

    // A rule of another kind, which another program's trigger may add, is
    // the row refused too, and no I/O error.
    RawConnection(path("users.db"))
        .exec("CREATE TRIGGER no_eve BEFORE INSERT ON data WHEN NEW.\"User Name\" = 'eve'"
              " BEGIN SELECT RAISE(ABORT, 'eve is not welcome'); END");
    EXPECT_EQ(codeOf([&] { users.AddUser({"eve", "", "x", 0}); }),
              TDBErrorCode::ConstraintViolation);
    file.Table().Cancel();
    EXPECT_EQ(file.Table().RecordCount(), int(kUsers.size()));
}

struct DamageCase {
    const char *user;
    const char *field;
    const char *type;
    std::string value; // SQL; empty for NULL
    int access;        // as a login reads it
    bool passwordWorks;
    const char *checkSays;
};

// A damaged row never reads as a strong level or as an empty password, and
// check names it.
TEST_F(UsersTableTest, DamagedRowsFailClosedAndCheckNamesThem)
{
    const DamageCase cases[] = {
        {"master", "Access", "INTEGER", "", kNoAccess, true, "row 1: 'Access' is empty (NULL)"},
        {"amy", "Access", "INTEGER", "-5", kNoAccess, true, "row 2: 'Access' is outside 0 to 10: -5"},
        {"bob", "Access", "INTEGER", "1099511627776", kNoAccess, true,
         "row 3: 'Access' is outside 0 to 10: 1099511627776"},
        {"zed", "Password", "BLOB", "", kNoAccess, false, "row 4: 'Password' is empty (NULL)"},
    };
    std::vector<std::string> expected;
    for (const DamageCase &c : cases) {
        const std::string where = "\"User Name\" = '" + std::string(c.user) + "'";
        if (c.value.empty())
            WriteNull(path("users.db"), c.field, c.type, where);
        else
            RawConnection(path("users.db"))
                .exec("UPDATE data SET \"" + std::string(c.field) + "\" = " + c.value + " WHERE "
                      + where);
        expected.push_back(c.checkSays);
    }
    std::vector<std::string> problems = check();
    std::sort(problems.begin(), problems.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(problems, expected);

    TUsersTableFile file(path("users.db"), "table");
    for (const DamageCase &c : cases) {
        SCOPED_TRACE(c.user);
        ASSERT_TRUE(file.Users().FindUser(c.user));
        EXPECT_EQ(file.Users().CurrentUser().Access, c.access);
        // zed's password was "", which an empty field must not pass for.
        const auto user = std::find_if(kUsers.begin(), kUsers.end(),
                                       [&](const TUserEntry &u) { return u.UserName == c.user; });
        EXPECT_EQ(file.Users().PasswordMatches(user->Password), c.passwordWorks);
    }
}

// A cursor walks over rows whose order field is empty, both ways, in the
// order SQLite gives them (empty first), instead of stopping or failing.
TEST_F(UsersTableTest, RowsWithAnEmptyOrderFieldAreWalkedOverBothWays)
{
    WriteNull(path("users.db"), "User Name", "TEXT", "\"User Name\" IN ('amy', 'zed')");
    WriteNull(path("users.db"), "Access", "INTEGER", "\"Access\" = 5");
    TUsersTableFile file(path("users.db"), "table");
    TTable &t = file.Table();
    struct Case {
        const char *order;
        std::vector<std::string> realNames;
    };
    const Case cases[] = {
        {UsersIndex::ByUserName, {"Pond, Amy", "Brown, Zed", "Adams, Bob", "Master"}},
        {UsersIndex::ByAccess, {"Adams, Bob", "Master", "Pond, Amy", "Brown, Zed"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.order);
        t.SetIndexFieldNames(c.order);
        std::vector<std::string> forward, backward;
        for (t.First(); !t.Eof(); t.Next())
            forward.push_back(t.FieldByName(UsersField::RealName).AsString());
        for (t.Last(); !t.Bof(); t.Prior())
            backward.insert(backward.begin(), t.FieldByName(UsersField::RealName).AsString());
        EXPECT_EQ(forward, c.realNames);
        EXPECT_EQ(backward, c.realNames);
    }
}

TEST_F(UsersTableTest, CreationIsWholeOrLeavesNothing)
{
    const std::vector<std::string> before = files();
    // The second "amy" fails half-way, after the first rows were written.
    const std::vector<TUserEntry> twice = {{"master", "", "m", 0}, {"amy", "", "a", 3},
                                         {"amy", "", "b", 3}};
    EXPECT_THROW(CreateUsersTable(path("half.db"), "table", twice, TKdfLimit::Min),
                 EDBEngineError);
    EXPECT_EQ(files(), before);

    const std::string original = ReadFile(path("users.db"));
    try {
        CreateUsersTable(path("users.db"), "other", {}, TKdfLimit::Min);
        ADD_FAILURE() << "an existing table was replaced";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.ErrorCode(), TDBErrorCode::TableExists);
    }
    EXPECT_EQ(ReadFile(path("users.db")), original);
    EXPECT_EQ(files(), before);

    CreateUsersTable(path("whole.db"), std::nullopt, kUsers, TKdfLimit::Min);
    EXPECT_TRUE(CheckTable(path("whole.db"), UsersTableDef()).empty());
    EXPECT_FALSE(IsTableProtected(path("whole.db")));
    EXPECT_EQ(TUsersTableFile(path("whole.db"), std::nullopt).Table().RecordCount(),
              int(kUsers.size()));
}

// Looking at a table waits for a writer, as opening it does, instead of
// reporting the lock as damage.
TEST_F(UsersTableTest, CheckWaitsForAWriter)
{
    RawConnection writer(path("users.db"));
    // Runs `look` while the writer holds the file, for a while yet.
    const auto besideTheWriter = [&](const std::function<void()> &look) {
        writer.exec("BEGIN EXCLUSIVE");
        std::thread release([&] {
            std::this_thread::sleep_for(300ms);
            writer.exec("COMMIT");
        });
        look();
        release.join();
    };
    besideTheWriter([&] { EXPECT_EQ(check(), std::vector<std::string>{}); });
    besideTheWriter([&] { EXPECT_TRUE(IsTableProtected(path("users.db"))); });
}

// A writer killed mid-write leaves its journal; whoever looks next rolls it
// back rather than calling the file damaged.
TEST_F(UsersTableTest, CheckRollsBackAnInterruptedWrite)
{
    {
        // The journal of a write in progress, copied as a kill would leave it.
        RawConnection writer(path("users.db"));
        writer.exec("BEGIN IMMEDIATE");
        writer.exec("UPDATE data SET \"Real Name\" = 'half-written'");
        std::filesystem::copy_file(path("users.db"), path("killed.db"));
        std::filesystem::copy_file(path("users.db-journal"), path("killed.db-journal"));
        writer.exec("ROLLBACK");
    }
    ASSERT_GT(std::filesystem::file_size(path("killed.db-journal")), 0u);
    EXPECT_EQ(CheckTable(path("killed.db"), UsersTableDef()), std::vector<std::string>{});
    EXPECT_TRUE(IsTableProtected(path("killed.db")));
    TUsersTableFile file(path("killed.db"), "table");
    ASSERT_TRUE(file.Users().FindUser("amy"));
    EXPECT_EQ(file.Users().CurrentUser().RealName, "Pond, Amy");
}

TEST(SessionPasswordTest, EachObjectAddsItsPasswordOnceAndTakesItBack)
{
    const auto count = [](const std::string &password) {
        const auto all = Session->Passwords();
        return std::count(all.begin(), all.end(), password);
    };
    {
        TSessionPassword first(TEncipheredPassword("shared"));
        {
            TSessionPassword second(TEncipheredPassword("shared"));
            second.Set(TEncipheredPassword("other"));
            EXPECT_EQ(count("other"), 1);
        }
        EXPECT_EQ(count("other"), 0);
        EXPECT_EQ(count("shared"), 1); // the second took back only its own
        first.Clear();
        EXPECT_EQ(count("shared"), 0);
        EXPECT_TRUE(first.Value().Empty());
    }
    EXPECT_EQ(count("shared"), 0);
}

} // namespace
