// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// The login dialog on its own: texts, focus, accelerators, the result.

#include <DialogScript.h>
#include <Login.h>
#include <Strings.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace gatehold::testing {
namespace {

// Returns the widget that keyboard input goes to; the checks below call it while the dialog is
// showing.
QWidget *Focus()
{
    return QApplication::focusWidget();
}

// Before showing, the dialog keeps its design texts, such as its Portuguese title. Once shown, the
// string table's texts replace them and the focus starts in the name edit.
TEST(LoginDialog, EachShowingPutsTheTableTextsOverTheDesignTexts)
{
    TLogin dialog;
    EXPECT_EQ(dialog.objectName(), "Login");
    EXPECT_EQ(dialog.windowTitle(), "Acesso ao Sistema");
    EXPECT_EQ(dialog.size(), QSize(234, 139));
    EXPECT_EQ(dialog.Senha->echoMode(), QLineEdit::Password);

    DialogScript person;
    person.waitFor("Login").check([&](QWidget *) {
        EXPECT_EQ(dialog.windowTitle(), "Access to the system");
        EXPECT_EQ(dialog.lblUserName->text(), "Enter your user &name:");
        EXPECT_EQ(dialog.lblPassword->text(), "Enter your &password");
        EXPECT_EQ(dialog.OKBtn->text(), "Ok");
        EXPECT_EQ(dialog.CancelBtn->text(), "Cancel");
        // OK is not the default button, so Enter moves the focus on instead of pressing OK.
        EXPECT_FALSE(dialog.OKBtn->isDefault());
        EXPECT_EQ(Focus(), dialog.Usuario);
    });
    person.key(Qt::Key_Escape);
    // run returns what ShowModal returned, so Escape is seen ending the showing with mrCancel.
    EXPECT_EQ(person.run([&] { return dialog.ShowModal(); }), mrCancel);
    ASSERT_TRUE(person.completed()) << person.report().toStdString();

    // A changed entry is seen at the next showing.
    RegisterString(32048, "Enter");
    // The changed entry 32048 shows as OK's text only because the table texts are applied again at
    // each showing.
    DialogScript again;
    again.waitFor("Login").check([&](QWidget *) { EXPECT_EQ(dialog.OKBtn->text(), "Enter"); });
    again.key(Qt::Key_Escape);
    again.run([&] { return dialog.ShowModal(); });
    // Puts entry 32048 back to "Ok" so later showings and tests see the table's usual text.
    RegisterString(32048, "Ok");
    EXPECT_TRUE(again.completed()) << again.report().toStdString();
}

TEST(LoginDialog, EnterMovesOnAndTheShowingEndsWhenTheFocusReachesOk)
{
    TLogin dialog;
    DialogScript person;
    // Enter in the empty name edit moves the focus to the password edit and keeps the dialog open.
    person.waitFor("Login").key(Qt::Key_Return).check([&](QWidget *) {
        EXPECT_EQ(Focus(), dialog.Senha); // an empty name is not refused here
        EXPECT_TRUE(dialog.isVisible());
    });
    person.type("secret").key(Qt::Key_Return);
    // The second Enter takes the focus to OK, and that alone ends the showing with mrOk.
    EXPECT_EQ(person.run([&] { return dialog.ShowModal(); }), mrOk);
    ASSERT_TRUE(person.completed()) << person.report().toStdString();
    // The edits keep what was typed after the dialog has closed.
    EXPECT_EQ(dialog.Usuario->text(), "");
    EXPECT_EQ(dialog.Senha->text(), "secret");

    // The focus was left on OK; showing the dialog again ends nothing by itself.
    DialogScript again;
    // A new showing puts the focus back in the name edit and resets ModalResult to mrNone.
    again.waitFor("Login").check([&](QWidget *) {
        EXPECT_EQ(Focus(), dialog.Usuario);
        EXPECT_EQ(dialog.ModalResult(), mrNone);
    });
    again.type("amy").key(Qt::Key_Escape);
    EXPECT_EQ(again.run([&] { return dialog.ShowModal(); }), mrCancel);
    EXPECT_TRUE(again.completed()) << again.report().toStdString();
}

TEST(LoginDialog, AltWithAnUnderlinedLetterMovesToItsEdit)
{
    TLogin dialog;
    DialogScript person;
    // Alt+P matches the "&password" label and Alt+N matches the "&name" label.
    person.waitFor("Login").key(Qt::Key_P, Qt::AltModifier).check([&](QWidget *) {
        EXPECT_EQ(Focus(), dialog.Senha);
    });
    person.key(Qt::Key_N, Qt::AltModifier).check([&](QWidget *) {
        EXPECT_EQ(Focus(), dialog.Usuario);
    });
    person.key(Qt::Key_Escape);
    EXPECT_EQ(person.run([&] { return dialog.ShowModal(); }), mrCancel);
    EXPECT_TRUE(person.completed()) << person.report().toStdString();
}

TEST(LoginDialog, EscapeAndTheCloseBoxCancelFromAnyControl)
{
    TLogin dialog;
    // Both ways of cancelling are tried after text has been typed into both edits.
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Escape in the password");
        DialogScript person;
        person.waitFor("Login").type("amy").key(Qt::Key_Tab).type("pw");
        if (closeBox)
            person.check([](QWidget *w) { w->close(); });
        else
            person.key(Qt::Key_Escape);
        EXPECT_EQ(person.run([&] { return dialog.ShowModal(); }), mrCancel);
        EXPECT_TRUE(person.completed()) << person.report().toStdString();
    }
}

} // namespace
} // namespace gatehold::testing
