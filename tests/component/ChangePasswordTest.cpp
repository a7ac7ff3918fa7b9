// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// The own password change, end to end through the dialog and the table.

#include "GateholdFixture.h"

#include <Chngpwd.h>
#include <DBErrors.h>
#include <Session.h>
#include <Table.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>

namespace gatehold::testing {
namespace {

using ChangePasswordTest = GateholdTest;
using ChangePasswordEngineTest = GateholdEngineTest;

// Runs once on each engine. A successful change stores the new password enciphered, updates
// CurrentUser and leaves the table browsing the changed row. After that, only the new password
// logs in.
TEST_P(ChangePasswordEngineTest, TheNewPasswordIsStoredAndOnlyItLogsInAfterwards)
{
    auto gatehold = loggedIn("amy", "pw-amy");
    DialogScript person;
    // The answer(QMessageBox::Ok) after the typing is for the single information box that reports
    // the change.
    typeChange(person, "pw-amy", "new pass phrase").answer(QMessageBox::Ok);
    ChangePassword(*gatehold, person);
    ASSERT_EQ(person.boxes().size(), 1u);
    EXPECT_EQ(person.boxes()[0].icon, QMessageBox::Information);
    EXPECT_EQ(person.boxes()[0].text, "Password changed");
    // storedPassword reads the row through a table of its own, so this checks what reached the
    // file or server, not the component's buffer.
    EXPECT_EQ(storedPassword("amy"), EncryptPassword("new pass phrase"));
    EXPECT_EQ(gatehold->CurrentUser().Password, "new pass phrase");
    // After the post the table is out of edit mode and still positioned on the user whose password
    // changed.
    EXPECT_EQ(usersTable(*gatehold).State(), dsBrowse);
    EXPECT_EQ(usersTable(*gatehold).FieldByName("User Name").AsString(), "amy");

    DialogScript again;
    // The script holds two attempts. The old password is refused with a box answered Ok, then the
    // new one is accepted, so exactly one box is seen.
    typeLogin(again, "amy", "pw-amy").answer(QMessageBox::Ok);
    typeLogin(again, "amy", "new pass phrase");
    EXPECT_TRUE(LoginAs(*gatehold, again));
    ASSERT_EQ(again.boxes().size(), 1u);
    EXPECT_EQ(again.boxes()[0].text, "Invalid password");

    // The next change expects the new password as the old one; the same
    // password again is written and reported like any other.
    DialogScript second;
    // The check runs while the dialog is open, because ChangePassword itself verifies that
    // uMudaPwd is null again once the call returns.
    second.waitFor("MudaPwd").check(
        [](QWidget *) { EXPECT_EQ(uMudaPwd->OldPassword, "new pass phrase"); });
    typeChange(second, "new pass phrase", "new pass phrase").answer(QMessageBox::Ok);
    ChangePassword(*gatehold, second);
    ASSERT_EQ(second.boxes().size(), 1u);
    EXPECT_EQ(second.boxes()[0].text, "Password changed");
}

// Cancelling must leave both the stored row and CurrentUser untouched and show no box at all.
TEST_F(ChangePasswordTest, ACancelledDialogWritesNothingAndSaysNothing)
{
    auto gatehold = loggedIn("amy", "pw-amy");
    DialogScript person;
    // Escape comes after the old password and only one entry of the new one, so a half-filled
    // dialog must still discard everything.
    person.waitFor("MudaPwd").type("pw-amy").key(Qt::Key_Return).type("other").key(
        Qt::Key_Escape);
    ChangePassword(*gatehold, person);
    EXPECT_TRUE(person.boxes().empty());
    EXPECT_EQ(storedPassword("amy"), EncryptPassword("pw-amy"));
    EXPECT_EQ(gatehold->CurrentUser().Password, "pw-amy");
}

// The dialog once took ten characters; a passphrase is now typed and
// stored whole, the table's policy saying how long it may be.
TEST_F(ChangePasswordTest, APassphraseIsTypedAndStoredWhole)
{
    auto gatehold = loggedIn("amy", "pw-amy");
    DialogScript person;
    // The phrase is 42 characters. Its stored value must be the cipher of all of it, so a cut
    // anywhere between the dialog and the write shows as a mismatch.
    const std::string phrase = "the tide comes in twice a day at Leadworth";
    typeChange(person, "pw-amy", QString::fromStdString(phrase)).answer(QMessageBox::Ok);
    ChangePassword(*gatehold, person);
    EXPECT_EQ(storedPassword("amy"), EncryptPassword(phrase));
}

TEST_F(ChangePasswordTest, ARowThatCannotBeWrittenIsReportedAndThePasswordKept)
{
    // The timeout is zero only while loggedIn connects the component, so its write below meets the
    // lock without waiting. Connections made afterwards get the saved timeout back.
    const int saved = Session->BusyTimeout();
    Session->SetBusyTimeout(0);
    auto gatehold = loggedIn("amy", "pw-amy");
    Session->SetBusyTimeout(saved);
    RawConnection other(path("users.db"));
    // BEGIN IMMEDIATE takes SQLite's reserved lock, so the component's post cannot write until the
    // COMMIT below.
    other.exec("BEGIN IMMEDIATE"); // another program is writing

    DialogScript person;
    typeChange(person, "pw-amy", "blocked by another").answer(QMessageBox::Ok);
    ChangePassword(*gatehold, person);
    ASSERT_EQ(person.boxes().size(), 1u);
    EXPECT_EQ(person.boxes()[0].icon, QMessageBox::Information);
    EXPECT_EQ(person.boxes()[0].text, "It was not possible to change password");
    EXPECT_EQ(gatehold->CurrentUser().Password, "pw-amy");
    // The failed edit is not left pending for a later post.
    EXPECT_EQ(usersTable(*gatehold).State(), dsBrowse);
    // The lock is released before reading back, so storedPassword sees the row as it ended up:
    // still the old password.
    other.exec("COMMIT");
    EXPECT_EQ(storedPassword("amy"), EncryptPassword("pw-amy"));
}

// The change is typed into the dialog, but writing to the closed table throws EDatabaseError. The
// dialog must be destroyed and uMudaPwd cleared even on that path.
TEST_F(ChangePasswordTest, AClosedTableFailsAfterTheDialogIsGoneAndSaysNothing)
{
    auto gatehold = loggedIn("amy", "pw-amy");
    gatehold->CloseTable();
    // QPointer turns null when the widget is deleted, which lets the test observe the dialog's end
    // without a dangling pointer.
    QPointer<QWidget> dialog;
    DialogScript person;
    person.waitFor("MudaPwd").check([&](QWidget *w) { dialog = w; });
    // No answer() follows, since the failure leaves as an exception and no message box is
    // expected.
    typeChange(person, "pw-amy", "lost");
    EXPECT_THROW(ChangePassword(*gatehold, person), EDatabaseError);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(uMudaPwd, nullptr);
    EXPECT_TRUE(person.boxes().empty());
    EXPECT_EQ(gatehold->CurrentUser().Password, "pw-amy");
    EXPECT_EQ(storedPassword("amy"), EncryptPassword("pw-amy"));
}

// bound() logs no one in, so the current name is empty and the typed old password is empty too. No
// row matches, no box appears, and every account keeps its original password.
TEST_F(ChangePasswordTest, WithoutALoginTheEmptyNameFindsNoRowAndNothingIsWritten)
{
    auto gatehold = bound();
    DialogScript person;
    typeChange(person, "", "mine and only mine");
    ChangePassword(*gatehold, person);
    EXPECT_TRUE(person.boxes().empty());
    // Every account is checked, so a write that landed on some other row would fail here, naming
    // that row.
    for (const UserRow &row : Accounts())
        EXPECT_EQ(storedPassword(row.name), EncryptPassword(row.password)) << row.name;
}

// EngineName gives each instance its suite name, one per engine value.
INSTANTIATE_TEST_SUITE_P(Engines, ChangePasswordEngineTest,
                         ::testing::Values(Engine::File, Engine::Server), EngineName);

} // namespace
} // namespace gatehold::testing
