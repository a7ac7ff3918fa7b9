// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// The change-password dialog on its own: the old password test on leaving
// its edit, the rules of OK, the length limit.

#include <Chngpwd.h>
#include <DialogScript.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

namespace gatehold::testing {
namespace {

// The application's focus widget, which the tests compare with the dialog's edits to see where a
// key or click left the focus.
QWidget *Focus()
{
    return QApplication::focusWidget();
}

// dialog_ serves tests that use one dialog; tests with cases build their own TMudaPwd so that each
// case gets its own OldPassword.
class ChngpwdTest : public ::testing::Test {
protected:
    // Runs ShowModal while the script plays, returns its modal result and fails with the report if
    // a step did not run.
    TModalResult show(DialogScript &person)
    {
        const TModalResult result = person.run([&] { return dialog_.ShowModal(); });
        EXPECT_TRUE(person.completed()) << person.report().toStdString();
        return result;
    }
    // Texts of the boxes seen, in the order they appeared; every box must be a warning.
    std::vector<std::string> texts(const DialogScript &person) const
    {
        std::vector<std::string> texts;
        for (const SeenMessageBox &box : person.boxes()) {
            EXPECT_EQ(box.icon, QMessageBox::Warning);
            texts.push_back(box.text.toStdString());
        }
        return texts;
    }

    TMudaPwd dialog_;
};

TEST_F(ChngpwdTest, OpensEmptyInTheOldPasswordWithTheTableTexts)
{
    // Before showing, the title is the design caption; once shown, the checks below find the
    // table's English texts in its place.
    EXPECT_EQ(dialog_.windowTitle(), QString::fromUtf8("Mudança de Senha"));
    DialogScript person;
    person.waitFor("MudaPwd").check([&](QWidget *) {
        EXPECT_EQ(dialog_.windowTitle(), "Changing Password");
        EXPECT_EQ(dialog_.lblOldPassword->text(), "Enter your old &password:");
        EXPECT_EQ(dialog_.lblNewPassword->text(), "Enter your &new password");
        EXPECT_EQ(dialog_.lblPasswordAgain->text(), "Enter your new password &again");
        EXPECT_EQ(dialog_.OKBtn->text(), "Ok");
        EXPECT_EQ(dialog_.CancelBtn->text(), "Cancel");
        // The focus starts in the old password edit.
        EXPECT_EQ(Focus(), dialog_.SenhaAntiga);
        for (QLineEdit *e : {dialog_.SenhaAntiga, dialog_.Password1, dialog_.Password2}) {
            EXPECT_EQ(e->text(), "");
            // 32767 is QLineEdit's default maximum, so the dialog sets no limit of its own.
            EXPECT_EQ(e->maxLength(), 32767); // the policy limits new passwords
            EXPECT_EQ(e->echoMode(), QLineEdit::Password);
        }
    });
    person.key(Qt::Key_Escape);
    EXPECT_EQ(show(person), mrCancel);
}

// Return in the old password edit compares the text with OldPassword exactly: it is
// case-sensitive, and an empty OldPassword accepts only empty input.
TEST_F(ChngpwdTest, LeavingTheOldPasswordTestsItExactly)
{
    struct Case {
        const char *expected;
        const char *typed;
        bool refused;
    };
    // "elevenchar" against "elevenchars" is refused, so neither text is cut to ten characters
    // before comparing.
    for (const Case &c : {Case{"pw-amy", "pw-amy", false}, Case{"pw-amy", "PW-AMY", true},
                          Case{"", "", false}, Case{"", "x", true},
                          Case{"elevenchars", "elevenchar", true}}) {
        SCOPED_TRACE(std::string(c.expected) + " typed as " + c.typed);
        TMudaPwd dialog;
        dialog.OldPassword = c.expected;
        DialogScript person;
        person.waitFor("MudaPwd").type(c.typed).key(Qt::Key_Return);
        // A refusal shows a warning; once it is answered the dialog is awaited again before
        // checking.
        if (c.refused)
            person.answer(QMessageBox::Ok).waitFor("MudaPwd");
        person.check([&](QWidget *) {
            // A refusal keeps the focus in SenhaAntiga, while acceptance moves it to Password1.
            EXPECT_EQ(Focus(), c.refused ? dialog.SenhaAntiga : dialog.Password1);
            // The typed text is not cleared in either case.
            EXPECT_EQ(dialog.SenhaAntiga->text(), c.typed); // kept as typed
        });
        person.key(Qt::Key_Escape);
        EXPECT_EQ(person.run([&] { return dialog.ShowModal(); }), mrCancel);
        EXPECT_TRUE(person.completed()) << person.report().toStdString();
        EXPECT_EQ(texts(person), c.refused ? std::vector<std::string>{"Invalid password"}
                                           : std::vector<std::string>{});
    }
}

// Each way out returns mrCancel and shows no box even though the typed old password is wrong, so
// leaving toward Cancel skips the old-password test.
TEST_F(ChngpwdTest, CancelAlwaysLeavesWithoutAMessage)
{
    const std::vector<std::pair<const char *, std::function<void(DialogScript &)>>> ways = {
        {"a click on Cancel", [](DialogScript &p) { p.click("CancelBtn"); }},
        {"Escape", [](DialogScript &p) { p.key(Qt::Key_Escape); }},
        {"the close box", [](DialogScript &p) { p.check([](QWidget *w) { w->close(); }); }},
    };
    for (const auto &[what, leave] : ways) {
        SCOPED_TRACE(what);
        TMudaPwd dialog;
        dialog.OldPassword = "pw-amy";
        DialogScript person;
        person.waitFor("MudaPwd").type("wrong");
        leave(person);
        EXPECT_EQ(person.run([&] { return dialog.ShowModal(); }), mrCancel);
        EXPECT_TRUE(person.completed()) << person.report().toStdString();
        EXPECT_TRUE(person.boxes().empty());
    }
}

// The press moves the focus to OK, which the old-password test refuses; the
// release that follows must not warn a second time, nor leave OK down.
TEST_F(ChngpwdTest, AClickOnOkWithAWrongOldPasswordWarnsOnce)
{
    dialog_.OldPassword = "pw-amy";
    DialogScript person;
    person.waitFor("MudaPwd").type("wrong").click("OKBtn").answer(QMessageBox::Ok);
    person.waitFor("MudaPwd").check([&](QWidget *) {
        EXPECT_EQ(Focus(), dialog_.SenhaAntiga);
        // OK not left pressed and the dialog still open: the click did not accept.
        EXPECT_FALSE(dialog_.OKBtn->isDown());
        EXPECT_TRUE(dialog_.isVisible());
    });
    person.key(Qt::Key_Escape);
    EXPECT_EQ(show(person), mrCancel);
    // One warning, from the press only.
    EXPECT_EQ(texts(person), std::vector<std::string>{"Invalid password"});
}

TEST_F(ChngpwdTest, OkNeedsTwoEqualNewEntriesThatAreNotEmpty)
{
    dialog_.OldPassword = "old";
    DialogScript person;
    // Each Return moves on: "old" is accepted and the focus goes to Password1, then Password2,
    // then OK.
    person.waitFor("MudaPwd").type("old").key(Qt::Key_Return).key(Qt::Key_Return).key(
        Qt::Key_Return);
    // Return on OK with both new entries empty warns "Invalid password" and keeps the dialog open.
    person.key(Qt::Key_Return).answer(QMessageBox::Ok); // both empty
    person.waitFor("MudaPwd").check([&](QWidget *) {
        EXPECT_EQ(Focus(), dialog_.OKBtn);
        dialog_.Password1->setText("one");
        dialog_.Password2->setText("two");
    });
    // Space presses the focused OK button; differing entries bring the conference warning.
    person.key(Qt::Key_Space).answer(QMessageBox::Ok); // they differ
    person.waitFor("MudaPwd").check([&](QWidget *) {
        EXPECT_EQ(dialog_.Password1->text(), "one"); // nothing cleared
        dialog_.Password2->setText("one");
    });
    // Equal, non-empty entries let OK close the dialog with mrOk.
    person.click("OKBtn");
    EXPECT_EQ(show(person), mrOk);
    EXPECT_EQ(texts(person), (std::vector<std::string>{
                                 "Invalid password", "Password for conference differs of the first"}));
    EXPECT_EQ(dialog_.Password1->text(), "one");
}

// The edits once took ten characters; a passphrase now goes in whole, the
// table's password policy saying how long a new password may be.
TEST_F(ChngpwdTest, EachEditTakesAPassphraseWholeFromTheKeyboardOrPasted)
{
    dialog_.OldPassword = "an old phrase of thirty-two bytes";
    DialogScript person;
    person.waitFor("MudaPwd").type("an old phrase of thirty-two bytes").key(Qt::Key_Return).check(
        [&](QWidget *) {
            EXPECT_EQ(Focus(), dialog_.Password1); // all of it matched
            // insert() stands for a paste, and the whole text is kept.
            dialog_.Password1->insert("a new one, pasted, longer than ten");
            EXPECT_EQ(dialog_.Password1->text(), "a new one, pasted, longer than ten");
        });
    person.key(Qt::Key_Escape);
    EXPECT_EQ(show(person), mrCancel);
    EXPECT_TRUE(person.boxes().empty());
}

// Shift+Tab from the old password reaches Cancel, which skips the test, and
// from there OK: OK must test the old password itself.
TEST_F(ChngpwdTest, OkRefusesAWrongOldPasswordReachedByWayOfCancel)
{
    dialog_.OldPassword = "pw-amy";
    DialogScript person;
    // From SenhaAntiga, Backtab goes to CancelBtn and then OKBtn. The next Backtab reaches
    // Password2 and the one after reaches Password1, and each gets "mine".
    person.waitFor("MudaPwd").type("guess").key(Qt::Key_Backtab).key(Qt::Key_Backtab);
    person.key(Qt::Key_Backtab).type("mine").key(Qt::Key_Backtab).type("mine");
    person.check([&](QWidget *) { EXPECT_EQ(Focus(), dialog_.Password1); });
    // With matching new entries, OK still tests the old password: it warns and sends the focus
    // back to SenhaAntiga.
    person.click("OKBtn").answer(QMessageBox::Ok).waitFor("MudaPwd").check([&](QWidget *) {
        EXPECT_EQ(Focus(), dialog_.SenhaAntiga);
    });
    person.key(Qt::Key_Escape);
    EXPECT_EQ(show(person), mrCancel);
    EXPECT_EQ(texts(person), std::vector<std::string>{"Invalid password"});
}

} // namespace
} // namespace gatehold::testing
