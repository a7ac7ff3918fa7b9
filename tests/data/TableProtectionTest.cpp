// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// A table made protected stays protected when its verifier is taken away,
// and a new table file is its owner's alone unless asked otherwise.

#include "DataFixture.h"

#include <DBErrors.h>
#include <PasswordCipher.h>
#include <TableFile.h>
#include <UsersTable.h>

#include <sys/stat.h>

#include <string>
#include <tuple>

using namespace gatehold;
using namespace gatehold::testing;

namespace {

class TableProtectionTest : public EngineTest {
protected:
    // The engine error of opening `file`, or none when it opened.
    std::optional<TDBErrorCode> openFails(const std::string &file)
    {
        try {
            openUsers(file);
        } catch (const EDBEngineError &e) {
            return e.ErrorCode();
        }
        return std::nullopt;
    }

    void setVerifier(const std::string &file, const std::string &verifier)
    {
        execElsewhere(file, "UPDATE gatehold_meta SET value = '" + verifier
                                + "' WHERE key = 'password-verifier'"
                                + (onServer() ? " AND table_name = '" + file + "'" : ""));
    }

    void deleteVerifier(const std::string &file)
    {
        if (onServer())
            execElsewhere(file, "DELETE FROM gatehold_meta WHERE key = 'password-verifier'"
                                " AND table_name = '" + file + "'");
        else
            execElsewhere(file, "DELETE FROM gatehold_meta WHERE key = 'password-verifier'");
    }
};

struct MissingVerifierCase {
    const char *what;
    std::vector<std::string> session; // plain passwords, enciphered as the component does
};

TEST_P(TableProtectionTest, ATableWhoseVerifierIsDeletedOpensForNobody)
{
    const MissingVerifierCase cases[] = {
        {"no password", {}},
        {"a wrong password", {"wrong"}},
        {"its own password", {"secret"}},
        {"an empty password", {""}},
    };
    makeUsers("users.db", SampleUsers(), EncryptPassword("secret"));
    {
        const SessionPassword key{TEncipheredPassword(EncryptPassword("secret"))};
        ASSERT_FALSE(openFails("users.db")); // sound before the verifier goes
    }
    deleteVerifier("users.db");
    const TTableLocation table{location_, "users.db"};
    // Still protected, so the tool asks for a password rather than opening it.
    EXPECT_TRUE(IsTableProtected(table));
    const std::vector<std::string> problems = CheckTable(table, UsersTableDef());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("password verifier is missing"), std::string::npos) << problems[0];
    for (const MissingVerifierCase &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::unique_ptr<SessionPassword>> keys;
        for (const std::string &p : c.session)
            keys.push_back(
                std::make_unique<SessionPassword>(TEncipheredPassword(EncryptPassword(p))));
        EXPECT_EQ(openFails("users.db"), TDBErrorCode::InvalidPassword);
    }
}

// Whoever can write a table (every seat of a shared-login one) chooses the
// Argon2 costs its verifier names, which every program that opens it would
// run: past what this library makes they are damage, refused unrun. Were one
// run, the test would hang on it until ctest's timeout.
TEST_P(TableProtectionTest, AVerifierAskingForCostsBeyondOursIsDamageAndNeverRun)
{
    const std::string tail = "$c29tZXNhbHRzb21lc2FsdA$aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaA";
    const std::tuple<const char *, std::string, const char *> cases[] = {
        {"endless passes", "$argon2id$v=19$m=65536,t=4294967295,p=1" + tail, "costs outside"},
        {"four GiB", "$argon2id$v=19$m=4194304,t=2,p=1" + tail, "costs outside"},
        {"many lanes", "$argon2id$v=19$m=65536,t=2,p=64" + tail, "costs outside"},
        {"an older version", "$argon2id$v=16$m=65536,t=2,p=1" + tail, "costs outside"},
        {"a number past 64 bits", "$argon2id$v=19$m=65536,t=184467440737095516160,p=1" + tail,
         "unreadable Argon2 parameters"},
        {"no passes", "$argon2id$v=19$m=65536,p=1" + tail, "unreadable Argon2 parameters"},
    };
    int n = 0;
    for (const auto &[what, verifier, says] : cases) {
        SCOPED_TRACE(what);
        const std::string file = "crafted" + std::to_string(++n) + ".db";
        makeUsers(file, SampleUsers(), EncryptPassword("secret"));
        setVerifier(file, verifier);
        const SessionPassword key{TEncipheredPassword(EncryptPassword("secret"))};
        try {
            openUsers(file);
            ADD_FAILURE() << "opened";
        } catch (const EDBEngineError &e) {
            EXPECT_EQ(e.ErrorCode(), TDBErrorCode::NotATable) << e.Message();
            EXPECT_NE(e.Message().find("is damaged: its password verifier"), std::string::npos)
                << e.Message();
            EXPECT_NE(e.Message().find(says), std::string::npos) << e.Message();
        }
        const std::vector<std::string> problems =
            CheckTable(TTableLocation{location_, file}, UsersTableDef());
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].find(says), std::string::npos) << problems[0];
    }
}

TEST_P(TableProtectionTest, AnOpenTableIsNotMadeProtectedAndTheMarkIsNoSetting)
{
    makeUsers("open.db", SampleUsers());
    const TTableLocation table{location_, "open.db"};
    EXPECT_FALSE(IsTableProtected(table));
    EXPECT_TRUE(CheckTable(table, UsersTableDef()).empty());
    EXPECT_FALSE(openFails("open.db"));
    // The mark is the engine's own: no setting writes or forges it.
    const auto opened = openUsers("open.db");
    EXPECT_THROW(opened->SetSetting("password-protected", std::string("1")), EDatabaseError);
}

INSTANTIATE_TEST_SUITE_P(Engines, TableProtectionTest,
                         ::testing::Values(Engine::File, Engine::Server), EngineName);

class TableFileModeTest : public DataTest {
protected:
    mode_t modeOf(const std::string &file)
    {
        struct stat status = {};
        EXPECT_EQ(::stat(path(file).c_str(), &status), 0) << file;
        return status.st_mode & 07777;
    }
};

struct ModeCase {
    const char *what;
    std::optional<unsigned> asked; // none: the default
    mode_t made;
};

// The umask is 0 here, so each mode is the library's own choice, and
// SQLite's journal files beside the table take the table's.
TEST_F(TableFileModeTest, ANewFileAndItsJournalHaveTheModeAskedForOrTheOwnersAlone)
{
    const ModeCase cases[] = {
        {"default", std::nullopt, 0600},
        {"shared with the group", 0660, 0660},
        {"group may read", 0640, 0640},
    };
    const mode_t mask = ::umask(0);
    int n = 0;
    for (const ModeCase &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = "mode" + std::to_string(++n) + ".db";
        const std::optional<TEncipheredPassword> password = TEncipheredPassword("t");
        if (c.asked)
            CreateTable(path(file), UsersTableDef(), password, TKdfLimit::Min, *c.asked);
        else
            CreateTable(path(file), UsersTableDef(), password, TKdfLimit::Min);
        EXPECT_EQ(modeOf(file), c.made);
        // A journal that stays after its transaction, to be looked at.
        {
            RawConnection raw(path(file));
            raw.exec("PRAGMA journal_mode = PERSIST");
            raw.exec("INSERT INTO data (\"User Name\") VALUES ('x')");
        }
        EXPECT_EQ(modeOf(file + "-journal"), c.made);
        // And a write-ahead log, for a program that switches to one.
        {
            RawConnection raw(path(file));
            raw.exec("PRAGMA journal_mode = WAL");
            raw.exec("INSERT INTO data (\"User Name\") VALUES ('y')");
            EXPECT_EQ(modeOf(file + "-wal"), c.made);
            raw.exec("PRAGMA journal_mode = DELETE");
        }
        // A copy is made so too.
        const std::string copy = "copy" + std::to_string(n) + ".db";
        const SessionPassword key{TEncipheredPassword("t")};
        if (c.asked)
            CopyTable(TableFileLocation(path(file)), TableFileLocation(path(copy)),
                      UsersTableDef(), *c.asked);
        else
            CopyTable(TableFileLocation(path(file)), TableFileLocation(path(copy)),
                      UsersTableDef());
        EXPECT_EQ(modeOf(copy), c.made);
    }
    ::umask(mask);
}

} // namespace
