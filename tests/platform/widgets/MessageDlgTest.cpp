// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include <DialogScript.h>

#include <Dialogs.h>

#include <QDialog>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace gatehold {
namespace {

using testing::DialogScript;
using testing::kWatchdogResult;
using SB = QMessageBox::StandardButton;

// One row of the table below: what is passed to MessageDlg, the button the script presses, then
// the icon, caption, buttons in shown order and the modal result the call must give.
struct BoxCase {
    TMsgDlgType type;
    TMsgDlgButtons buttons;
    SB press;
    QMessageBox::Icon icon;
    const char *caption;
    std::vector<SB> shown;
    TModalResult result;
};

// Tells the instances apart in test output by caption and pressed button, since the two Confirm
// rows differ only in what is pressed.
void PrintTo(const BoxCase &c, std::ostream *os) { *os << c.caption << " answered " << c.press; }

class MessageDlgTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(MessageDlgTest, ShowsTheLookOfItsTypeAndReturnsThePressedButton)
{
    const BoxCase &c = GetParam();
    DialogScript person;
    person.answer(c.press);
    // The text holds markup on purpose: the box must show the tags as typed characters rather than
    // bold type.
    const TModalResult result =
        person.run([&] { return MessageDlg("Invalid <b>user</b> name", c.type, c.buttons, 0); });
    ASSERT_TRUE(person.completed()) << person.report().toStdString();
    EXPECT_EQ(result, c.result);
    ASSERT_EQ(person.boxes().size(), 1u);
    const auto &box = person.boxes()[0];
    EXPECT_EQ(box.icon, c.icon);
    EXPECT_EQ(box.caption.toStdString(), c.caption);
    EXPECT_EQ(box.text, "Invalid <b>user</b> name");
    EXPECT_EQ(box.format, Qt::PlainText); // typed names are never markup
    EXPECT_EQ(box.buttons, c.shown);
    // The first listed button is expected to be the default, so Yes on a Yes/No question and OK
    // elsewhere.
    EXPECT_EQ(box.defaultButton, c.shown.front());
}

// The two Confirm rows show that the result follows the pressed button and not the default:
// pressing No on a box whose default is Yes gives mrNo.
INSTANTIATE_TEST_SUITE_P(
    Kinds, MessageDlgTest,
    ::testing::Values(
        BoxCase{mtWarning, {mbOK}, SB::Ok, QMessageBox::Warning, "Warning", {SB::Ok}, mrOk},
        BoxCase{mtError, {mbOK}, SB::Ok, QMessageBox::Critical, "Error", {SB::Ok}, mrOk},
        BoxCase{mtInformation, {mbOK}, SB::Ok, QMessageBox::Information, "Information",
                {SB::Ok}, mrOk},
        BoxCase{mtConfirmation, {mbYes, mbNo}, SB::Yes, QMessageBox::Question, "Confirm",
                {SB::Yes, SB::No}, mrYes},
        BoxCase{mtConfirmation, {mbYes, mbNo}, SB::No, QMessageBox::Question, "Confirm",
                {SB::Yes, SB::No}, mrNo}));

TEST(MessageDlg, EscapeOnAQuestionMeansNo)
{
    DialogScript person;
    // A key is sent instead of a click; the box has no Cancel, so Escape must map to No.
    person.answerWithKey(Qt::Key_Escape);
    const TModalResult result =
        person.run([] { return MessageDlg("Delete?", mtConfirmation, {mbYes, mbNo}, 0); });
    ASSERT_TRUE(person.completed()) << person.report().toStdString();
    EXPECT_EQ(result, mrNo);
}

// Without a window manager, and on the offscreen platform, nothing gives the
// keyboard back to the window under a box once the box has closed.
TEST(MessageDlg, TheWindowUnderTheBoxIsActiveAgainAfterIt)
{
    QDialog dialog;
    dialog.show();
    dialog.activateWindow();
    // The dialog must be active before the box opens; otherwise the final check could pass without
    // activation ever coming back.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // The click comes from a timer that fires inside the box's own modal loop; if the active modal
    // widget is not a message box, nothing is clicked.
    QTimer::singleShot(50, [] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box)
            box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(MessageDlg("Invalid password", mtWarning, {mbOK}, 0), mrOk);
    // Polls for up to 2000 ms, because activation can come back only after MessageDlg has
    // returned.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isActiveWindow(); }, 2000));
}

// The box opens over the active dialog, and the script goes on in the dialog
// afterwards: the pattern of every validation message.
TEST(DialogScript, AnswersABoxOpenedFromAKeyAndGoesOnInTheDialog)
{
    QDialog dialog;
    dialog.setObjectName("Probe");
    auto *edit = new QLineEdit(&dialog);
    edit->setObjectName("edit");
    auto *ok = new QPushButton("OK", &dialog);
    ok->setObjectName("ok");
    // Without this, Return in the edit would press OK as the dialog's default button and accept
    // the dialog before the box is answered.
    ok->setAutoDefault(false);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(edit);
    layout->addWidget(ok);
    QObject::connect(edit, &QLineEdit::returnPressed,
                     [&] { MessageDlg("typed " + edit->text().toStdString(), mtWarning, {mbOK}, 0); });
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);

    DialogScript person;
    QString focusAfterBox;
    // The steps run in order: Return in the edit opens the box, the answer closes it, and the
    // check then records where the focus went before OK ends the dialog.
    person.waitFor("Probe")
        .type("abc")
        .key(Qt::Key_Return)
        .answer(SB::Ok)
        .check([&](QWidget *) { focusAfterBox = QApplication::focusWidget()->objectName(); })
        .click("ok");
    // run returns what its function returns, here the exec result of the dialog.
    const int result = person.run([&] { return dialog.exec(); });
    ASSERT_TRUE(person.completed()) << person.report().toStdString();
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(focusAfterBox, "edit");
    ASSERT_EQ(person.boxes().size(), 1u);
    EXPECT_EQ(person.boxes()[0].text, "typed abc");
    EXPECT_EQ(person.boxes()[0].icon, QMessageBox::Warning);
}

TEST(DialogScript, WatchdogEndsADialogThatNeverAsksWhatTheScriptExpects)
{
    QDialog dialog;
    dialog.setObjectName("Stuck");
    DialogScript person(300);
    person.waitFor("Stuck").answer(SB::Ok); // no box will ever come
    const int result = person.run([&] { return dialog.exec(); });
    // The awaited box never comes, so exec ends with the watchdog's value, and the report names
    // the step that was never reached.
    EXPECT_EQ(result, kWatchdogResult);
    EXPECT_TRUE(person.timedOut());
    EXPECT_FALSE(person.completed());
    EXPECT_TRUE(person.report().contains("answer a message box")) << person.report().toStdString();
}

} // namespace
} // namespace gatehold
