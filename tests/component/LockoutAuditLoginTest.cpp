// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// Lockout and the audit trail through the real dialogs: login, the own
// password change and the administration window, on both engines.

#include "GateholdFixture.h"

#include <AuditTrail.h>
#include <Lockout.h>
#include <Table.h>
#include <Usersadm.h>

namespace gatehold::testing {
namespace {

class LockoutAuditLoginTest : public GateholdEngineTest {
protected:
    void setting(const char *key, const std::string &value)
    {
        SessionPassword key_(EncipherPassword(kTablePassword));
        openUsers()->SetSetting(key, value);
    }

    std::vector<TAuditRecord> trail()
    {
        SessionPassword key(EncipherPassword(kTablePassword));
        return TAuditTrail(*openUsers()).Since(0);
    }

    static std::vector<std::string> texts(const DialogScript &person)
    {
        std::vector<std::string> texts;
        for (const SeenMessageBox &box : person.boxes())
            texts.push_back(box.text.toStdString());
        return texts;
    }
};

const std::string kLocked = "Too many failed logins for this user name: try again in 10 minute(s)";

TEST_P(LockoutAuditLoginTest, ALockedNameIsRefusedAcrossARestartWhetherItExistsOrNot)
{
    setting(kLockoutSetting, "2/10");
    {
        auto gatehold = bound();
        DialogScript person;
        typeLogin(person, "amy", "nope").answer(QMessageBox::Ok);
        typeLogin(person, "amy", "wrong").answer(QMessageBox::Ok);
        // The right password no longer helps: the name is locked.
        typeLogin(person, "amy", "pw-amy").answer(QMessageBox::Ok);
        EXPECT_FALSE(LoginAs(*gatehold, person));
        EXPECT_EQ(texts(person),
                  (std::vector<std::string>{"Invalid password", "Invalid password", kLocked}));
        EXPECT_EQ(person.boxes()[2].icon, QMessageBox::Warning);
    }
    // A new component on the same table: the count lives with the table.
    auto gatehold = bound();
    DialogScript person;
    typeLogin(person, "amy", "pw-amy").answer(QMessageBox::Ok);
    typeLogin(person, "ghost", "x").answer(QMessageBox::Ok);
    typeLogin(person, "ghost", "x").answer(QMessageBox::Ok);
    EXPECT_FALSE(LoginAs(*gatehold, person));
    EXPECT_EQ(texts(person),
              (std::vector<std::string>{kLocked, "Invalid user name", "Invalid user name"}));
    DialogScript next;
    typeLogin(next, "ghost", "x").answer(QMessageBox::Ok); // no such user, locked all the same
    typeLogin(next, "eve", "pw-eve"); // another name is not touched
    EXPECT_TRUE(LoginAs(*gatehold, next));
    EXPECT_EQ(texts(next), std::vector<std::string>{kLocked});
    EXPECT_EQ(gatehold->CurrentUser().UserName, "eve");
}

TEST_P(LockoutAuditLoginTest, ASuccessfulLoginStartsTheCountAgain)
{
    setting(kLockoutSetting, "2/10");
    auto gatehold = bound();
    DialogScript person;
    typeLogin(person, "amy", "nope").answer(QMessageBox::Ok);
    typeLogin(person, "amy", "pw-amy");
    EXPECT_TRUE(LoginAs(*gatehold, person));
    DialogScript later;
    typeLogin(later, "amy", "nope").answer(QMessageBox::Ok);
    typeLogin(later, "amy", "pw-amy");
    EXPECT_TRUE(LoginAs(*gatehold, later));
    EXPECT_EQ(texts(later), std::vector<std::string>{"Invalid password"});
}

TEST_P(LockoutAuditLoginTest, TheTrailHoldsLoginsAndPasswordChangesAndNoSecret)
{
    setting(kAuditSetting, "on");
    setting(kLockoutSetting, "1/10");
    auto gatehold = bound();
    DialogScript person;
    typeLogin(person, "ghost", "pw-eve").answer(QMessageBox::Ok);
    typeLogin(person, "ghost", "pw-eve").answer(QMessageBox::Ok);
    typeLogin(person, "amy", "pw-amy");
    EXPECT_TRUE(LoginAs(*gatehold, person));
    DialogScript change;
    typeChange(change, "pw-amy", "new pass for her").answer(QMessageBox::Ok);
    ChangePassword(*gatehold, change);

    const std::vector<TAuditRecord> entries = trail();
    std::vector<std::pair<std::string, std::string>> seen;
    for (const TAuditRecord &e : entries)
        seen.emplace_back(e.Event, e.UserName);
    // A name that matches no user is there only as its digest, the same
    // each time.
    ASSERT_EQ(seen.size(), 4u);
    const std::string ghost = seen[0].second;
    EXPECT_EQ(ghost.size(), 17u);
    EXPECT_EQ(ghost[0], '?');
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{
                        {AuditEvent::LoginFailed, ghost},
                        {AuditEvent::LockedOut, ghost},
                        {AuditEvent::Login, "amy"},
                        {AuditEvent::OwnPasswordChanged, "amy"}}));
    for (const TAuditRecord &e : entries) {
        EXPECT_EQ(e.OsUser, AuditOsUser());
        EXPECT_EQ(e.Host, AuditHost());
        for (const char *password : {"pw-eve", "pw-amy", "new pass for her"})
            for (const std::string &form : {std::string(password), EncryptPassword(password)})
                for (const std::string &text : {e.UserName, e.Detail, e.Event})
                    EXPECT_EQ(text.find(form), std::string::npos) << e.Event;
    }
}

// The attack the lockout once helped: a stranger at his own machine fails
// the administrator's name again and again. The administrator still logs
// in at his, a password he types into the name box first is kept nowhere,
// and the stranger's machine stays locked.
TEST_P(LockoutAuditLoginTest, AStrangersFailuresElsewhereDoNotLockTheOwnerOut)
{
    setting(kAuditSetting, "on");
    setting(kLockoutSetting, "2/10");
    const std::int64_t now = UtcNow();
    {
        SessionPassword key(EncipherPassword(kTablePassword));
        auto table = openUsers();
        for (int i = 0; i < 5; ++i)
            TLockout(*table).Failed("amy", now, "intruder-pc");
    }
    auto gatehold = bound();
    DialogScript person;
    typeLogin(person, "pw-amy", "pw-amy").answer(QMessageBox::Ok); // the password in the name box
    typeLogin(person, "amy", "pw-amy");
    EXPECT_TRUE(LoginAs(*gatehold, person));
    EXPECT_EQ(texts(person), std::vector<std::string>{"Invalid user name"});
    EXPECT_EQ(gatehold->CurrentUser().UserName, "amy");

    SessionPassword key(EncipherPassword(kTablePassword));
    EXPECT_GT(TLockout(*openUsers()).MinutesLeft("amy", UtcNow(), "intruder-pc"), 0);
    for (const TAuditRecord &e : trail())
        for (const std::string &text : {e.UserName, e.Detail})
            EXPECT_EQ(text.find("pw-amy"), std::string::npos) << e.Event;
}

TEST_P(LockoutAuditLoginTest, TheAdministrationWindowsChangesAreOnTheTrail)
{
    setting(kAuditSetting, "on");
    auto gatehold = bound();
    gatehold->OpenTable();
    DialogScript person;
    // The list opens on its first row, "amy".
    person.waitFor("UsersAdministration");
    person.click("sbDeleteUser").answer(QMessageBox::Yes).answer(QMessageBox::Ok);
    person.click("sbNewUser")
        .waitFor("NewUser")
        .type("nina")
        .key(Qt::Key_Return)
        .type("Nina N")
        .key(Qt::Key_Return)
        .type("nina's own passphrase")
        .key(Qt::Key_Return)
        .type("nina's own passphrase")
        .key(Qt::Key_Return)
        .key(Qt::Key_Return)
        .answer(QMessageBox::Ok);
    person.waitFor("UsersAdministration").click("sbExit");
    person.run([&] { gatehold->UsersAdm(); });
    EXPECT_TRUE(person.completed()) << person.report().toStdString();

    std::vector<std::pair<std::string, std::string>> seen;
    for (const TAuditRecord &e : trail()) {
        seen.emplace_back(e.Event, e.UserName);
        EXPECT_EQ(e.Detail.find("own passphrase"), std::string::npos);
    }
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{
                        {AuditEvent::UserDeleted, "amy"}, {AuditEvent::UserCreated, "nina"}}));
    // Once the window is gone, the component's own writes are not the window's.
    EXPECT_NO_THROW(usersTable(*gatehold).Refresh());
}

INSTANTIATE_TEST_SUITE_P(Engines, LockoutAuditLoginTest,
                         ::testing::Values(Engine::File, Engine::Server), EngineName);

} // namespace
} // namespace gatehold::testing
