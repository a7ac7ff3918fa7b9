// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// The new-user dialog on its own: the user-name test on leaving either name
// edit, the rules of OK, entries of any length.

#include <DialogScript.h>
#include <Newuser.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace gatehold::testing {
namespace {

using Steps = std::function<void(DialogScript &)>;

QWidget *Focus()
{
    return QApplication::focusWidget();
}

TModalResult Play(TNewUser &dialog, DialogScript &person)
{
    const TModalResult result = person.run([&] { return dialog.ShowModal(); });
    EXPECT_TRUE(person.completed()) << person.report().toStdString();
    return result;
}

// The texts of the message boxes seen, each a warning with an OK button only.
std::vector<std::string> Warnings(const DialogScript &person)
{
    std::vector<std::string> texts;
    for (const SeenMessageBox &box : person.boxes()) {
        EXPECT_EQ(box.icon, QMessageBox::Warning);
        EXPECT_EQ(box.buttons, std::vector<QMessageBox::StandardButton>{QMessageBox::Ok});
        texts.push_back(box.text.toStdString());
    }
    return texts;
}

const std::vector<std::string> kInvalidUserName = {"Invalid user name"};

// Backwards from the user name the focus passes Cancel, which skips the test,
// and so reaches the other edits with the user name still empty.
void BackFromTheUserName(DialogScript &person, int steps)
{
    for (int i = 0; i < steps; ++i)
        person.key(Qt::Key_Backtab);
}

TEST(NewUserDialog, OpensEmptyInTheUserNameWithTheTableTexts)
{
    TNewUser dialog;
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Novo Usuário"));
    EXPECT_EQ(dialog.lblRealName->text(),
              QString::fromUtf8("Digite o nome real do novo &usuário:"));
    DialogScript person;
    person.waitFor("NewUser").check([&](QWidget *) {
        EXPECT_EQ(dialog.windowTitle(), "New User");
        EXPECT_EQ(dialog.lblUserName->text(), "Enter the new &user name");
        EXPECT_EQ(dialog.lblPassword->text(), "Enter the &password");
        EXPECT_EQ(dialog.lblPasswordAgain->text(), "Enter the &password again");
        EXPECT_EQ(dialog.lblRealName->text(), "Enter the &real name of the new user");
        EXPECT_EQ(dialog.OKBtn->text(), "Ok");
        EXPECT_EQ(dialog.CancelBtn->text(), "Cancel");
        EXPECT_EQ(Focus(), dialog.NomeUsuario);
        for (QLineEdit *e :
             {dialog.NomeUsuario, dialog.NomeReal, dialog.Password1, dialog.Password2})
            EXPECT_EQ(e->text(), "") << e->objectName().toStdString();
    });
    person.key(Qt::Key_Escape);
    EXPECT_EQ(Play(dialog, person), mrCancel);
    EXPECT_TRUE(person.boxes().empty());
}

// Whichever name edit is left, the test is on the user name; a refusal warns
// once and puts the focus in NomeUsuario, with the texts as typed.
TEST(NewUserDialog, LeavingANameEditTestsTheUserName)
{
    struct Case {
        const char *what;
        Steps leave; // from the dialog as it opens
        const char *userName;
        const char *realName;
        bool refused;
        const char *focusAfter;
    };
    const std::vector<Case> cases = {
        {"Enter in the empty user name", [](DialogScript &p) { p.key(Qt::Key_Return); }, "",
         "", true, "NomeUsuario"},
        {"a click into NomeReal", [](DialogScript &p) { p.click("NomeReal"); }, "", "", true,
         "NomeUsuario"},
        {"Enter in NomeReal",
         [](DialogScript &p) {
             BackFromTheUserName(p, 5);
             p.type("Amy Pond").key(Qt::Key_Return);
         },
         "", "Amy Pond", true, "NomeUsuario"},
        {"Tab in NomeReal",
         [](DialogScript &p) {
             BackFromTheUserName(p, 5);
             p.type("Amy Pond").key(Qt::Key_Tab);
         },
         "", "Amy Pond", true, "NomeUsuario"},
        {"a click from NomeReal into Password2",
         [](DialogScript &p) {
             BackFromTheUserName(p, 5);
             p.type("Amy Pond").click("Password2");
         },
         "", "Amy Pond", true, "NomeUsuario"},
        {"Enter through an empty NomeReal",
         [](DialogScript &p) { p.type("amy").key(Qt::Key_Return).key(Qt::Key_Return); }, "amy",
         "", false, "Password1"},
        {"clicks through an empty NomeReal",
         [](DialogScript &p) { p.type("amy").click("NomeReal").click("Password2"); }, "amy", "",
         false, "Password2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TNewUser dialog;
        DialogScript person;
        person.waitFor("NewUser");
        c.leave(person);
        if (c.refused)
            person.answer(QMessageBox::Ok).waitFor("NewUser");
        person.check([&](QWidget *w) {
            EXPECT_EQ(Focus(), w->findChild<QWidget *>(c.focusAfter));
            EXPECT_EQ(dialog.NomeUsuario->text(), c.userName);
            EXPECT_EQ(dialog.NomeReal->text(), c.realName);
        });
        person.key(Qt::Key_Escape);
        EXPECT_EQ(Play(dialog, person), mrCancel);
        EXPECT_EQ(Warnings(person), c.refused ? kInvalidUserName : std::vector<std::string>{});
    }
}

TEST(NewUserDialog, CancelAlwaysLeavesWithoutAMessage)
{
    const std::vector<std::pair<const char *, Steps>> ways = {
        {"a click on Cancel", [](DialogScript &p) { p.click("CancelBtn"); }},
        {"Escape", [](DialogScript &p) { p.key(Qt::Key_Escape); }},
        {"the close box", [](DialogScript &p) { p.check([](QWidget *w) { w->close(); }); }},
    };
    for (const auto &[what, leave] : ways) {
        SCOPED_TRACE(what);
        TNewUser dialog;
        DialogScript person;
        person.waitFor("NewUser");
        leave(person);
        EXPECT_EQ(Play(dialog, person), mrCancel);
        EXPECT_TRUE(person.boxes().empty());
    }
}

TEST(NewUserDialog, OkNeedsTwoEqualPasswordsThatAreNotEmpty)
{
    TNewUser dialog;
    const auto stillOnOk = [&](QWidget *) {
        EXPECT_EQ(Focus(), dialog.OKBtn);
        EXPECT_TRUE(dialog.isVisible());
    };
    DialogScript person;
    person.waitFor("NewUser").type("amy").click("OKBtn").answer(QMessageBox::Ok); // both empty
    person.waitFor("NewUser").check(stillOnOk);
    person.click("Password1").type("pw-amy").key(Qt::Key_Tab).type("PW-AMY");
    person.click("OKBtn").answer(QMessageBox::Ok); // they differ
    person.waitFor("NewUser").check(stillOnOk).check([&](QWidget *) {
        EXPECT_EQ(dialog.Password1->text(), "pw-amy"); // nothing cleared
        EXPECT_EQ(dialog.Password2->text(), "PW-AMY");
    });
    person.click("Password2").key(Qt::Key_A, Qt::ControlModifier).type("pw-amy");
    person.click("OKBtn");
    EXPECT_EQ(Play(dialog, person), mrOk);
    EXPECT_EQ(Warnings(person),
              (std::vector<std::string>{"Invalid password",
                                        "Password for conference differs of the first"}));
    EXPECT_EQ(dialog.NomeUsuario->text(), "amy");
    EXPECT_EQ(dialog.NomeReal->text(), ""); // the full name may be empty
    EXPECT_EQ(dialog.Password1->text(), "pw-amy");
}

// 300 characters in each edit, accented letters among them: no edit limits
// its text, and the caller reads each whole.
TEST(NewUserDialog, EnterMovesThroughTheEditsToOkAndOnceMorePressesIt)
{
    const QString userName = QString::fromUtf8("joão.silva").repeated(30);
    const QString realName = QString::fromUtf8("Conceição ").repeated(30);
    const QString password = QString::fromUtf8("senha-ção!").repeated(30);
    ASSERT_EQ(userName.size(), 300);

    TNewUser dialog;
    const auto focusIn = [&](QWidget *control) {
        return [&dialog, control](QWidget *) {
            EXPECT_EQ(Focus(), control);
            EXPECT_TRUE(dialog.isVisible());
        };
    };
    DialogScript person;
    person.waitFor("NewUser").type(userName).key(Qt::Key_Return).check(focusIn(dialog.NomeReal));
    person.type(realName).key(Qt::Key_Return).check(focusIn(dialog.Password1));
    person.type(password).key(Qt::Key_Return).check(focusIn(dialog.Password2));
    person.type(password).key(Qt::Key_Return).check(focusIn(dialog.OKBtn));
    person.key(Qt::Key_Return);
    EXPECT_EQ(Play(dialog, person), mrOk);
    EXPECT_TRUE(person.boxes().empty());
    EXPECT_EQ(dialog.NomeUsuario->text(), userName);
    EXPECT_EQ(dialog.NomeReal->text(), realName);
    EXPECT_EQ(dialog.Password1->text(), password);
}

// The press moves the focus to OK, which the user-name test refuses. The
// release that follows, if it comes at all, must not warn a second time, nor
// leave OK down; a later click on OK works as ever. In a style whose buttons
// take no focus from a click (macOS) OK's own test gives the one warning.
TEST(NewUserDialog, AClickOnOkWithAnEmptyUserNameWarnsOnce)
{
    const std::vector<std::pair<const char *, Steps>> presses = {
        {"a click", [](DialogScript &p) { p.click("OKBtn"); }},
        {"a click on an OK that a click gives no focus",
         [](DialogScript &p) {
             p.check([](QWidget *w) {
                 w->findChild<QWidget *>("OKBtn")->setFocusPolicy(Qt::TabFocus);
             });
             p.click("OKBtn");
         }},
        {"a press whose release the message box took",
         [](DialogScript &p) {
             p.check([](QWidget *w) {
                 auto *ok = w->findChild<QWidget *>("OKBtn");
                 QTest::mousePress(ok, Qt::LeftButton, Qt::NoModifier, ok->rect().center());
             });
         }},
    };
    for (const auto &[what, press] : presses) {
        SCOPED_TRACE(what);
        TNewUser dialog;
        DialogScript person;
        person.waitFor("NewUser");
        press(person);
        person.answer(QMessageBox::Ok).waitFor("NewUser").check([&](QWidget *) {
            EXPECT_EQ(Focus(), dialog.NomeUsuario);
            EXPECT_FALSE(dialog.OKBtn->isDown());
        });
        person.type("amy").click("Password1").type("pw").key(Qt::Key_Tab).type("pw");
        person.click("OKBtn");
        EXPECT_EQ(Play(dialog, person), mrOk);
        EXPECT_EQ(Warnings(person), kInvalidUserName);
    }
}

// Backwards from the user name the focus reaches OK without a name edit's
// test; OK must not pass an empty user name.
TEST(NewUserDialog, OkRefusesAnEmptyUserNameReachedByWayOfCancel)
{
    TNewUser dialog;
    DialogScript person;
    person.waitFor("NewUser");
    BackFromTheUserName(person, 3);
    person.type("pw").key(Qt::Key_Backtab).type("pw").check([&](QWidget *) {
        EXPECT_EQ(Focus(), dialog.Password1);
    });
    person.click("OKBtn").answer(QMessageBox::Ok).waitFor("NewUser").check([&](QWidget *) {
        EXPECT_EQ(Focus(), dialog.NomeUsuario);
    });
    person.key(Qt::Key_Escape);
    EXPECT_EQ(Play(dialog, person), mrCancel);
    EXPECT_EQ(Warnings(person), kInvalidUserName);
}

} // namespace
} // namespace gatehold::testing
