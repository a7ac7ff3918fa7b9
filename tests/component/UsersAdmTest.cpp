// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// The users administration window, opened by the component on its own table
// and driven as an administrator would: clicks on the toolbar, the grid and
// the tabs, keys in the lists and edits, answers to the message boxes.

#include "GateholdFixture.h"

#include <Pictures.h>

#include <DBEdit.h>
#include <DBGrid.h>
#include <DBNavigator.h>
#include <Newuser.h>
#include <Table.h>
#include <Translations.h>
#include <UsersTable.h>
#include <Usersadm.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <map>

namespace gatehold::testing {
namespace {

TUsersAdministration &Window()
{
    return *UsersAdministration;
}

QWidget *Focus()
{
    return QApplication::focusWidget();
}

// The user names that the grid shows, top to bottom.
// The grid holds the rows it has room for: its rows are read a page at a
// time, as a person scrolling through them would.
QStringList GridNames()
{
    TDBGrid *grid = Window().DBGrid1;
    const QAbstractItemModel *model = grid->model();
    QScrollBar *bar = grid->verticalScrollBar();
    const int from = bar->value();
    QStringList names;
    for (int top = 0;; top += bar->pageStep()) {
        bar->setValue(top);
        const int rows = std::min(model->rowCount(), bar->pageStep()); // the last cut short
        for (int r = top - bar->value(); r < rows; ++r)
            names << model->index(r, 0).data().toString();
        if (bar->value() == bar->maximum())
            break;
    }
    bar->setValue(from);
    return names;
}


void ClickTab(QWidget *page)
{
    QTabBar *bar = Window().pc->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(Window().pc->indexOf(page)).center());
}

// Which of Change Data, Change Access, Delete User and the pages can be used.
std::string Enabled()
{
    std::string s;
    for (QWidget *w : std::initializer_list<QWidget *>{Window().sbChangeData, Window().sbChangeAccess,
                                                       Window().sbDeleteUser, Window().pc})
        s += w->isEnabled() ? "1" : "0";
    return s;
}

// Fills the new-user dialog with Enter between the edits and presses OK.
DialogScript &TypeNewUser(DialogScript &person, const QString &name, const QString &realName,
                          const QString &password)
{
    return person.click("sbNewUser")
        .waitFor("NewUser")
        .type(name)
        .key(Qt::Key_Return)
        .type(realName)
        .key(Qt::Key_Return)
        .type(password)
        .key(Qt::Key_Return)
        .type(password)
        .key(Qt::Key_Return)
        .key(Qt::Key_Return);
}

// The component's window over its open table, on the table of `Base`.
template <class Base>
class UsersAdmFixture : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        gatehold_ = this->bound();
        gatehold_->OpenTable();
    }

    // Runs the window while the person plays the script, which ends by
    // closing it with Exit.
    void run(DialogScript &person)
    {
        person.click("sbExit");
        person.run([&] { gatehold_->UsersAdm(); });
        EXPECT_TRUE(person.completed()) << person.report().toStdString();
        EXPECT_EQ(UsersAdministration, nullptr);
        EXPECT_EQ(uNewUser, nullptr);
    }

    static std::vector<std::string> Texts(const DialogScript &person)
    {
        std::vector<std::string> texts;
        for (const SeenMessageBox &box : person.boxes())
            texts.push_back(box.text.toStdString());
        return texts;
    }

    TTable &table() { return GateholdTest::usersTable(*gatehold_); }
    // A row of the table, read through a table of its own.
    std::string stored(const std::string &userName, const char *field)
    {
        SessionPassword key(EncipherPassword(kTablePassword));
        auto t = this->openUsers();
        if (!t->FindKey(userName))
            return "<no row>";
        return t->FieldByName(field).AsString();
    }

    std::unique_ptr<TGatehold> gatehold_;
};

using UsersAdmTest = UsersAdmFixture<GateholdTest>;
using UsersAdmEngineTest = UsersAdmFixture<GateholdEngineTest>;

TEST_F(UsersAdmTest, OpensOnTheListWithTheTableTextsAndWithoutMaster)
{
    DialogScript person;
    person.waitFor("UsersAdministration").check([&](QWidget *) {
        TUsersAdministration &w = Window();
        EXPECT_EQ(w.windowTitle(), "Users Administration");
        EXPECT_EQ(w.pc->currentWidget(), w.tbshtUsersList);
        EXPECT_EQ(w.pc->tabText(0), "Users' List");
        EXPECT_EQ(w.pc->tabText(1), "Users' Data");
        EXPECT_EQ(w.DBGrid1->ColumnTitles(),
                  (QStringList{"User Name", "Real Name", "Password (Encrypted)", "Code",
                               "Access Level"}));
        // Each command's key is in its tooltip and told to screen readers;
        // the stored Portuguese hints are kept and shown nowhere.
        struct Tool {
            QToolButton *button;
            const char *text, *keys;
        };
        for (const Tool &t : {Tool{w.sbNewUser, "New User", "Ctrl+N"},
                              Tool{w.sbChangeData, "Change Data", "F2"},
                              Tool{w.sbChangeAccess, "Change Access", "Ctrl+L"},
                              Tool{w.sbDeleteUser, "Delete User", "Ctrl+Del"},
                              Tool{w.sbAccessLevels, "Access Levels", "Ctrl+Shift+L"},
                              Tool{w.sbExit, "Exit", "Esc"}}) {
            SCOPED_TRACE(t.text);
            EXPECT_EQ(t.button->text(), t.text);
            EXPECT_FALSE(t.button->property("hint").toString().isEmpty());
            EXPECT_EQ(t.button->toolTip(), QString("%1 (%2)").arg(t.text, t.keys));
            EXPECT_EQ(t.button->accessibleDescription(), QString("Shortcut: %1").arg(t.keys));
        }
        // Controls that show no text have a name for screen readers.
        const std::pair<QWidget *, const char *> named[] = {
            {w.DBNavigator1->Button(nbFirst), "First record"},
            {w.DBNavigator1->Button(nbPrior), "Prior record"},
            {w.DBNavigator1->Button(nbNext), "Next record"},
            {w.DBNavigator1->Button(nbLast), "Last record"},
            {w.sbRevealPassword, "Show the typed password"},
            {w.DBGrid1, "Users' List"},
        };
        for (const auto &[control, name] : named) {
            EXPECT_EQ(control->accessibleName(), name);
            EXPECT_EQ(control->toolTip().isEmpty(), control == w.DBGrid1) << name;
        }
        EXPECT_EQ(w.lblAccessLevel->buddy(), w.cbAccessLevels);
        EXPECT_EQ(w.lblNewPassword->buddy(), w.edtNovaSenha);
        EXPECT_EQ(w.btnChangePassword->text(), "Change Password");
        EXPECT_EQ(w.cbIndice->count(), 3);
        EXPECT_EQ(w.cbIndice->currentText(), "by User Name"); // the order in force
        EXPECT_EQ(w.cbAccessLevels->currentText(), "Level 3");    // amy's, the current row
        ASSERT_EQ(w.cbAccessLevels->count(), 11);
        EXPECT_EQ(w.cbAccessLevels->itemText(0), "Level 0");
        EXPECT_EQ(w.cbAccessLevels->itemText(9), "Level 9");
        EXPECT_EQ(w.cbAccessLevels->itemText(10), "No Access");
        EXPECT_EQ(GridNames(), (QStringList{"amy", "carl", "eve", "zed"}));
        EXPECT_EQ(Enabled(), "1111");
        // No stored password shows, not even its length.
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ(w.DBGrid1->model()->index(r, 2).data().toString(),
                      TUsersAdministration::PasswordMask);
        EXPECT_EQ(w.DBEdit3->text(), TUsersAdministration::PasswordMask);
        EXPECT_FALSE(w.DBEdit3->isEnabled());
    });
    run(person);
    EXPECT_FALSE(table().Filtered());
    EXPECT_EQ(table().Filter(), "");
    EXPECT_EQ(table().RecordCount(), 5) << "master is seen again";
}

TEST_F(UsersAdmTest, OnAMasterOnlyTableTheFirstUserEnablesTheCommandsAndTheLastDisablesThem)
{
    table().Close();
    RawConnection(path("users.db")).exec("DELETE FROM data WHERE \"User Name\" <> 'master'");
    gatehold_->OpenTable();

    DialogScript person;
    person.waitFor("UsersAdministration").check([&](QWidget *) {
        EXPECT_TRUE(GridNames().isEmpty());
        EXPECT_EQ(Enabled(), "0000");
        EXPECT_TRUE(Window().sbNewUser->isEnabled());
    });
    TypeNewUser(person, "dora", "Dora Day", "dora's own passphrase").answer(QMessageBox::Ok);
    person.waitFor("UsersAdministration").check([&](QWidget *) {
        EXPECT_EQ(GridNames(), QStringList{"dora"});
        EXPECT_EQ(Enabled(), "1111");
    });
    person.click("sbDeleteUser").answer(QMessageBox::Yes).answer(QMessageBox::Ok);
    person.waitFor("UsersAdministration").check([&](QWidget *) {
        EXPECT_TRUE(GridNames().isEmpty());
        EXPECT_EQ(Enabled(), "0000");
    });
    run(person);
    EXPECT_EQ(Texts(person), (std::vector<std::string>{"New user has been created",
                                                       "You want really eliminate user dora ?",
                                                       "User was eliminated"}));
    EXPECT_EQ(person.boxes()[0].icon, QMessageBox::Information);
    EXPECT_EQ(person.boxes()[1].icon, QMessageBox::Question);
}

TEST_F(UsersAdmTest, ANewUserHasNoAccessAndItsPasswordStoredEnciphered)
{
    DialogScript person;
    TypeNewUser(person.waitFor("UsersAdministration"), "dora", "Dora Day", "dora's own passphrase")
        .answer(QMessageBox::Ok);
    person.waitFor("UsersAdministration").check([&](QWidget *) {
        EXPECT_EQ(GridNames(), (QStringList{"amy", "carl", "dora", "eve", "zed"}));
    });
    run(person);
    EXPECT_EQ(Texts(person), std::vector<std::string>{"New user has been created"});
    EXPECT_EQ(stored("dora", "Access"), "10");
    EXPECT_EQ(stored("dora", "Real Name"), "Dora Day");
    EXPECT_EQ(stored("dora", "Password"), EncryptPassword("dora's own passphrase"));
    EXPECT_EQ(stored("dora", "UserId"), "6");
}

TEST_F(UsersAdmTest, CancellingTheNewUserDialogWritesNothing)
{
    DialogScript person;
    person.waitFor("UsersAdministration").click("sbNewUser").waitFor("NewUser").type("dora");
    person.key(Qt::Key_Escape).waitFor("UsersAdministration");
    run(person);
    EXPECT_TRUE(person.boxes().empty());
    EXPECT_EQ(stored("dora", "UserName"), "<no row>");
    EXPECT_EQ(table().RecordCount(), 5);
}

// The engine refuses the row; the half-made row is dropped, and the person
// hears why whatever the order of the list.
TEST_F(UsersAdmTest, ARefusedNewUserIsDroppedAndSaidWhyUnderEveryOrder)
{
    // A rule in the file that refuses one name, as a foreign constraint may.
    RawConnection(path("users.db"))
        .exec("CREATE TRIGGER refuse BEFORE INSERT ON data WHEN NEW.\"User Name\" = 'blocked' "
              "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    struct Case {
        Qt::Key toOrder; // from "by User Name", in cbIndice
        const char *name;
        const char *said;
    };
    const Case cases[] = {
        {Qt::Key_unknown, "amy", "User already exists"},
        {Qt::Key_Down, "amy", "User already exists"}, // by Real Name: eve's real name is amy
        {Qt::Key_End, "carl", "User already exists"}, // by Access Level
        {Qt::Key_unknown, "blocked", "Imposible to add new user"},
        {Qt::Key_Down, "blocked", "Imposible to add new user"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " after key " + std::to_string(c.toOrder));
        table().SetIndexFieldNames("User Name");
        DialogScript person;
        person.waitFor("UsersAdministration").check([&](QWidget *) {
            if (c.toOrder != Qt::Key_unknown) {
                Window().cbIndice->setFocus();
                QTest::keyClick(Window().cbIndice, c.toOrder);
            }
        });
        TypeNewUser(person, c.name, "Someone Else", "a fine passphrase").answer(QMessageBox::Ok);
        person.waitFor("UsersAdministration").check([&](QWidget *) {
            EXPECT_EQ(table().State(), dsBrowse);
            EXPECT_EQ(GridNames().size(), 4);
            EXPECT_EQ(Enabled(), "1111");
        });
        run(person);
        EXPECT_EQ(Texts(person), std::vector<std::string>{c.said});
        EXPECT_EQ(table().RecordCount(), 5);
    }
    EXPECT_EQ(stored("amy", "Real Name"), "Pond, Amy");
}

TEST_F(UsersAdmTest, DeleteAsksFirstAndNoChangesNothing)
{
    DialogScript person;
    person.waitFor("UsersAdministration").check([](QWidget *) { ClickUserRow("eve"); });
    person.click("sbDeleteUser").answer(QMessageBox::No);
    person.waitFor("UsersAdministration").check([&](QWidget *) {
        EXPECT_EQ(GridNames().size(), 4);
        EXPECT_EQ(table().FieldByName("User Name").AsString(), "eve");
    });
    person.click("sbDeleteUser").answer(QMessageBox::Yes).answer(QMessageBox::Ok);
    person.waitFor("UsersAdministration").check([&](QWidget *) {
        EXPECT_EQ(GridNames(), (QStringList{"amy", "carl", "zed"}));
        EXPECT_EQ(Window().DBGrid1->currentIndex().row(), 2); // on the next row
        EXPECT_EQ(table().FieldByName("User Name").AsString(), "zed");
    });
    run(person);
    EXPECT_EQ(Texts(person), (std::vector<std::string>{"You want really eliminate user eve ?",
                                                       "You want really eliminate user eve ?",
                                                       "User was eliminated"}));
    EXPECT_EQ(stored("eve", "UserName"), "<no row>");
}

TEST_F(UsersAdmTest, TheOrderChosenStaysForTheComponentsLaterSearches)
{
    DialogScript person;
    person.waitFor("UsersAdministration").check([&](QWidget *) {
        Window().cbIndice->setFocus();
        QTest::keyClick(Window().cbIndice, Qt::Key_Down);
        EXPECT_EQ(table().IndexFieldNames(), "Real Name");
        EXPECT_EQ(GridNames(), (QStringList{"zed", "amy", "carl", "eve"})); // bytewise
        QTest::keyClick(Window().cbIndice, Qt::Key_Down);
        EXPECT_EQ(table().IndexFieldNames(), "Access;User Name");
        EXPECT_EQ(GridNames(), (QStringList{"amy", "eve", "carl", "zed"}));
        QTest::keyClick(Window().cbIndice, Qt::Key_Up);
    });
    run(person);
    EXPECT_EQ(table().IndexFieldNames(), "Real Name");

    // A later login of "eve", whose real name is another user's name.
    DialogScript login;
    typeLogin(login, "eve", "pw-eve");
    EXPECT_TRUE(LoginAs(*gatehold_, login));
    EXPECT_EQ(gatehold_->CurrentUser().RealName, "amy");

    // The window opens again showing the order in force.
    DialogScript again;
    again.waitFor("UsersAdministration").check([&](QWidget *) {
        EXPECT_EQ(Window().cbIndice->currentText(), "by Real Name");
    });
    run(again);
}

TEST_F(UsersAdmTest, AccessLevelsCallsTheHandlerWithANullSenderAndTheWindowStays)
{
    int calls = 0;
    gatehold_->SetOnShowAcessLevels([&](QObject *sender) {
        ++calls;
        EXPECT_EQ(sender, nullptr);
        EXPECT_TRUE(Window().isVisible());
    });
    DialogScript person;
    person.waitFor("UsersAdministration").click("sbAccessLevels").click("sbAccessLevels");
    run(person);
    EXPECT_EQ(calls, 2);

    gatehold_->SetOnShowAcessLevels({});
    DialogScript without;
    without.waitFor("UsersAdministration").click("sbAccessLevels").check([](QWidget *w) {
        EXPECT_TRUE(w->isVisible());
    });
    run(without);
    EXPECT_TRUE(without.boxes().empty());
}

TEST_F(UsersAdmTest, ChangeDataEditsTheRowAndLeavingThePagePostsIt)
{
    DialogScript person;
    person.waitFor("UsersAdministration").check([](QWidget *) { ClickUserRow("carl"); });
    person.click("sbChangeData").check([&](QWidget *) {
        EXPECT_EQ(Window().pc->currentWidget(), Window().tbshtUsersData);
        EXPECT_EQ(table().State(), dsEdit);
        EXPECT_EQ(Focus(), Window().DBEdit1);
        EXPECT_EQ(Window().DBEdit1->text(), "carl");
        EXPECT_EQ(Window().cbAccessLevels->currentIndex(), 9);
    });
    person.key(Qt::Key_Return).key(Qt::Key_End).type(" Jr.").check([&](QWidget *) {
        EXPECT_EQ(Focus(), Window().DBEdit2);
        ClickTab(Window().tbshtUsersList);
        EXPECT_EQ(table().State(), dsBrowse);
    });
    run(person);
    EXPECT_TRUE(person.boxes().empty());
    EXPECT_EQ(stored("carl", "Real Name"), "Zimmer, Carl Jr.");
}

TEST_F(UsersAdmTest, ChangeAccessWritesTheLevelChosenOnlyWhenItDiffers)
{
    struct Case {
        const char *user;
        Qt::Key key;
        const char *stored;
    };
    const Case cases[] = {
        {"amy", Qt::Key_End, "10"}, // No Access
        {"zed", Qt::Key_Home, "0"},
        {"eve", Qt::Key_Up, "4"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.user);
        DialogScript person;
        person.waitFor("UsersAdministration").check([&](QWidget *) { ClickUserRow(c.user); });
        person.click("sbChangeAccess").check([&](QWidget *) {
            EXPECT_EQ(Focus(), Window().cbAccessLevels);
            EXPECT_EQ(Window().cbAccessLevels->currentIndex(),
                      std::stoi(stored(c.user, "Access")));
        });
        person.key(c.key).check([&](QWidget *) {
            EXPECT_EQ(table().FieldByName("Access").AsString(), c.stored);
            ClickTab(Window().tbshtUsersList);
        });
        run(person);
        EXPECT_EQ(stored(c.user, "Access"), c.stored);
    }

    // The level the row has already: nothing is written, the row stays
    // in browse state.
    DialogScript same;
    same.waitFor("UsersAdministration").check([&](QWidget *) {
        ClickUserRow("carl");
        ClickTab(Window().tbshtUsersData);
        EXPECT_EQ(Window().cbAccessLevels->currentIndex(), 9);
        Window().cbAccessLevels->setFocus();
        QTest::keyClick(Window().cbAccessLevels, Qt::Key_Shift); // runs the change, same level
        EXPECT_EQ(table().State(), dsBrowse);
        EXPECT_EQ(table().FieldByName("Access").AsInteger(), 9);
    });
    run(same);
    EXPECT_EQ(stored("carl", "Access"), "9");

    // A level outside the scale, as a damaged row may hold: no entry is
    // selected, and a key that selects none writes nothing.
    table().Close();
    RawConnection(path("users.db")).exec("UPDATE data SET Access = 42 WHERE \"User Name\" = 'zed'");
    gatehold_->OpenTable();
    DialogScript damaged;
    damaged.waitFor("UsersAdministration").check([&](QWidget *) { ClickUserRow("zed"); });
    damaged.click("sbChangeAccess").check([&](QWidget *) {
        EXPECT_EQ(Window().cbAccessLevels->currentIndex(), -1);
    });
    damaged.key(Qt::Key_Shift).check([&](QWidget *) {
        EXPECT_EQ(table().FieldByName("Access").AsInteger(), 42);
        ClickTab(Window().tbshtUsersList);
    });
    run(damaged);
    EXPECT_EQ(stored("zed", "Access"), "42");
}

TEST_F(UsersAdmTest, ANewPasswordIsTypedMaskedCheckedByTheToggleAndStoredOnConfirm)
{
    DialogScript person;
    person.waitFor("UsersAdministration").check([](QWidget *) { ClickUserRow("amy"); });
    person.click("sbChangeData").click("btnChangePassword").check([&](QWidget *) {
        TUsersAdministration &w = Window();
        EXPECT_TRUE(w.edtNovaSenha->isVisible());
        EXPECT_TRUE(w.lblNewPassword->isVisible());
        EXPECT_EQ(w.lblNewPassword->text(), "New Password (Decrypted)");
        EXPECT_EQ(Focus(), w.edtNovaSenha);
        EXPECT_EQ(w.btnChangePassword->text(), "Confirm");
        EXPECT_EQ(w.edtNovaSenha->echoMode(), QLineEdit::Password);
        EXPECT_EQ(w.edtNovaSenha->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter,
                                                     nullptr, w.edtNovaSenha),
                  '*');
    });
    // Confirm with nothing typed: refused, the edit stays.
    person.click("btnChangePassword").answer(QMessageBox::Ok);
    person.waitFor("UsersAdministration").check([&](QWidget *) {
        EXPECT_EQ(Focus(), Window().edtNovaSenha);
        EXPECT_EQ(Window().btnChangePassword->text(), "Confirm");
    });
    person.type("n3w pass phrase").click("sbRevealPassword").check([&](QWidget *) {
        EXPECT_EQ(Window().edtNovaSenha->echoMode(), QLineEdit::Normal);
        EXPECT_EQ(Focus(), Window().edtNovaSenha) << "the toggle leaves the focus in the edit";
    });
    person.click("sbRevealPassword").check([&](QWidget *) {
        EXPECT_EQ(Window().edtNovaSenha->echoMode(), QLineEdit::Password);
    });
    person.click("btnChangePassword").answer(QMessageBox::Ok);
    person.waitFor("UsersAdministration").check([&](QWidget *) {
        TUsersAdministration &w = Window();
        EXPECT_FALSE(w.edtNovaSenha->isVisible());
        EXPECT_FALSE(w.sbRevealPassword->isVisible());
        EXPECT_EQ(w.edtNovaSenha->text(), "");
        EXPECT_EQ(w.btnChangePassword->text(), "Change Password");
        EXPECT_EQ(w.DBEdit3->text(), TUsersAdministration::PasswordMask);
        EXPECT_EQ(table().State(), dsBrowse);
    });
    run(person);
    EXPECT_EQ(Texts(person), (std::vector<std::string>{"Invalid password", "Password changed"}));
    EXPECT_EQ(person.boxes()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(stored("amy", "Password"), EncryptPassword("n3w pass phrase"));
}

TEST_F(UsersAdmTest, LeavingTheNewPasswordAsksWhetherToDropIt)
{
    DialogScript person;
    person.waitFor("UsersAdministration").check([](QWidget *) { ClickUserRow("amy"); });
    person.click("sbChangeData").click("btnChangePassword").type("half");
    // Escape asks, though the focus stays; No keeps the edit.
    person.key(Qt::Key_Escape).answer(QMessageBox::No);
    person.waitFor("UsersAdministration").check([&](QWidget *w) {
        EXPECT_TRUE(w->isVisible()) << "Escape does not close the window";
        EXPECT_EQ(Focus(), Window().edtNovaSenha);
        EXPECT_TRUE(Window().edtNovaSenha->isVisible());
    });
    // Enter moves on to the code, which leaves the edit: Yes drops the change
    // and keeps the text for the next one.
    person.key(Qt::Key_Return).answer(QMessageBox::Yes);
    person.waitFor("UsersAdministration").check([&](QWidget *) {
        EXPECT_EQ(Focus(), Window().DBEdit4);
        EXPECT_FALSE(Window().edtNovaSenha->isVisible());
        EXPECT_EQ(Window().btnChangePassword->text(), "Change Password");
    });
    person.click("btnChangePassword").check([&](QWidget *) {
        EXPECT_EQ(Window().edtNovaSenha->text(), "half");
    });
    person.key(Qt::Key_Escape).answer(QMessageBox::Yes).waitFor("UsersAdministration");
    run(person);
    const std::string question = "You want to cancel the change of password ?";
    EXPECT_EQ(Texts(person), (std::vector<std::string>{question, question, question}));
    EXPECT_EQ(stored("amy", "Password"), EncryptPassword("pw-amy"));
}

TEST_F(UsersAdmTest, EnterMovesOnThroughTheListAndTheDataPage)
{
    DialogScript person;
    person.waitFor("UsersAdministration").check([](QWidget *) { Window().DBGrid1->setFocus(); });
    // Through the navigator's enabled buttons (amy's row is the first),
    // which Enter does not press.
    person.key(Qt::Key_Return).check([&](QWidget *) {
        EXPECT_EQ(Focus(), Window().DBNavigator1->Button(nbNext));
    });
    person.key(Qt::Key_Return).key(Qt::Key_Return).check([&](QWidget *) {
        EXPECT_EQ(Focus(), Window().cbIndice);
        EXPECT_EQ(Window().DBEdit1->text(), "amy");
    });
    person.click("sbChangeData");
    person.key(Qt::Key_Return).check([&](QWidget *) { EXPECT_EQ(Focus(), Window().DBEdit2); });
    person.key(Qt::Key_Return).check([&](QWidget *) {
        EXPECT_EQ(Focus(), Window().btnChangePassword) << "the disabled edit is passed over";
    });
    person.check([&](QWidget *) { Window().DBEdit4->setFocus(); });
    person.key(Qt::Key_Return).check([&](QWidget *) {
        EXPECT_EQ(Focus(), Window().cbAccessLevels);
    });
    run(person);
    EXPECT_TRUE(person.boxes().empty());
}

TEST_F(UsersAdmTest, ARowInEditIsPostedOnCloseAndAFailingPostKeepsTheWindowOpen)
{
    DialogScript person;
    person.waitFor("UsersAdministration").check([](QWidget *) { ClickUserRow("zed"); });
    // Exit is a toolbar button: the focus never leaves the data page.
    person.click("sbChangeData").type("a").click("sbExit");
    person.run([&] { gatehold_->UsersAdm(); });
    EXPECT_TRUE(person.completed()) << person.report().toStdString();
    EXPECT_EQ(stored("zeda", "Real Name"), "Brown, Zed");

    DialogScript failing;
    failing.waitFor("UsersAdministration").check([](QWidget *) { ClickUserRow("zeda"); });
    failing.click("sbChangeData").key(Qt::Key_A, Qt::ControlModifier).type("amy");
    failing.click("sbExit").answer(QMessageBox::Ok); // "amy" is taken: the error
    failing.waitFor("UsersAdministration").check([&](QWidget *w) {
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(table().State(), dsEdit);
        EXPECT_EQ(Window().DBEdit1->text(), "amy");
        Window().DBEdit1->setText("zoe");
        Q_EMIT Window().DBEdit1->textEdited("zoe");
    });
    run(failing);
    ASSERT_EQ(failing.boxes().size(), 1u);
    EXPECT_EQ(failing.boxes()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(failing.boxes()[0].text, "Another record already has this value");
    EXPECT_FALSE(failing.boxes()[0].detail.isEmpty()); // the engine's words
    EXPECT_EQ(stored("zoe", "Real Name"), "Brown, Zed");
}

// Another program changes the row while the administrator edits it: his
// change is not written over the other's, he is told, and the window shows
// the row as it now stands.
TEST_P(UsersAdmEngineTest, AnEditOvertakenByAnotherUserIsNotWrittenAndTheRowShowsAsItStands)
{
    DialogScript person;
    person.waitFor("UsersAdministration").check([](QWidget *) { ClickUserRow("zed"); });
    person.click("sbChangeData").type("a").check([&](QWidget *) {
        EXPECT_EQ(table().State(), dsEdit);
        execElsewhere("users.db", "UPDATE {table} SET \"Real Name\" = 'Brown, Zedekiah'"
                                  " WHERE \"User Name\" = 'zed'");
    });
    person.click("sbExit").answer(QMessageBox::Ok);
    person.waitFor("UsersAdministration").check([&](QWidget *w) {
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(table().State(), dsBrowse);
        EXPECT_EQ(Window().DBEdit1->text(), "zed");
        EXPECT_EQ(Window().DBEdit2->text(), "Brown, Zedekiah");
    });
    run(person);
    ASSERT_EQ(person.boxes().size(), 1u);
    EXPECT_EQ(person.boxes()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(Texts(person)[0], "The record was changed by another user since it was read");
    // The engine's own words stay under it.
    EXPECT_NE(person.boxes()[0].detail.toStdString().find("changed by another user"),
              std::string::npos)
        << person.boxes()[0].detail.toStdString();
    EXPECT_EQ(stored("zed", "Real Name"), "Brown, Zedekiah");
    EXPECT_EQ(stored("zeda", "Real Name"), "<no row>");
}

// The same under other languages: the box says it in the installed one, and
// keeps the engine's English words under it.
TEST_P(UsersAdmEngineTest, AnOvertakenEditIsToldInTheInstalledLanguageOverTheEnginesWords)
{
    struct Case {
        const char *locale;
        const char *caption;
        const char *text;
    };
    const Case cases[] = {
        {"pt_BR", "Erro", "O registro foi alterado por outro usuário depois de lido"},
        {"de_DE", "Fehler", "Der Datensatz wurde seit dem Lesen von einem anderen Benutzer geändert"},
    };
    struct English {
        ~English() { RemoveTranslator(); }
    } english;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale);
        ASSERT_TRUE(InstallTranslator(QLocale(c.locale)));
        const std::string theirs = std::string("Brown, Zed of ") + c.locale;
        DialogScript person;
        person.waitFor("UsersAdministration").check([](QWidget *) { ClickUserRow("zed"); });
        person.click("sbChangeData").type("a").check([&](QWidget *) {
            execElsewhere("users.db", "UPDATE {table} SET \"Real Name\" = '" + theirs
                                          + "' WHERE \"User Name\" = 'zed'");
        });
        person.click("sbExit").answer(QMessageBox::Ok);
        person.waitFor("UsersAdministration");
        run(person);
        ASSERT_EQ(person.boxes().size(), 1u);
        const SeenMessageBox &box = person.boxes()[0];
        EXPECT_EQ(box.caption, c.caption);
        EXPECT_EQ(box.text, c.text);
        EXPECT_NE(box.detail.toStdString().find("the row was changed by another user"),
                  std::string::npos)
            << box.detail.toStdString();
        EXPECT_EQ(stored("zed", "Real Name"), theirs);
    }
}

// Another program deletes or adds users while the component's table stays
// open: the window opened next enables its commands by the users there now,
// and its grid, right after showing them, knows every one.
TEST_P(UsersAdmEngineTest, TheWindowShowsWhatAnotherProgramWroteWhileTheTableWasOpen)
{
    struct Case {
        const char *what;
        std::string sql;
        std::string enabled;
        int users; // in the grid, master aside
    };
    const Case cases[] = {
        {"every user but master deleted", "DELETE FROM {table} WHERE \"User Name\" <> 'master'",
         "0000", 0},
        {"one user added", "INSERT INTO {table} (\"User Name\", \"Real Name\", \"Password\","
                           " \"Access\") SELECT 'dora', 'Day, Dora', \"Password\", 10"
                           " FROM {table} WHERE \"User Name\" = 'master'",
         "1111", 1},
        // More than the grid reads at first.
        {"150 users added", "INSERT INTO {table} (\"User Name\", \"Real Name\", \"Password\","
                            " \"Access\") SELECT 'user' || n, 'Real', \"Password\", 10"
                            " FROM {table}, (WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL"
                            " SELECT n + 1 FROM c WHERE n < 150) SELECT n FROM c) AS c"
                            " WHERE \"User Name\" = 'master'",
         "1111", 151},
        {"the first user deleted", "DELETE FROM {table} WHERE \"User Name\" = 'dora'", "1111",
         150},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        execElsewhere("users.db", c.sql);
        DialogScript person;
        person.waitFor("UsersAdministration").check([&](QWidget *) {
            TDBGrid *grid = Window().DBGrid1;
            EXPECT_EQ(Enabled(), c.enabled);
            EXPECT_EQ(table().RecordCount(), c.users);
            const QStringList names = GridNames();
            EXPECT_EQ(names.size(), c.users);
            EXPECT_FALSE(names.contains("master"));
            if (c.users > 0) {
                EXPECT_EQ(grid->verticalScrollBar()->maximum()
                              + grid->verticalScrollBar()->pageStep(),
                          std::max(c.users, grid->verticalScrollBar()->pageStep()));
            }
        });
        run(person);
    }
}

// The last user at level 0 stays there, however the window is asked to take
// him from it: deleted, or given a weaker level by Change Access or on the
// data page. Another user at level 0 opens each way.
TEST_P(UsersAdmEngineTest, TheLastUserAtLevelZeroIsKeptThereUnlessAnotherIsThere)
{
    struct Way {
        const char *what;
        // Amy's row selected, on the list: the command, up to its answers.
        std::function<void(DialogScript &)> start;
        // Its confirmation, when it is not refused.
        std::function<void(DialogScript &)> confirm;
        const char *storedWhenAllowed; // amy's "Access"
        std::vector<std::string> saidWhenAllowed;
    };
    const auto demote = [](DialogScript &person) {
        // One level weaker, then off the data page, which posts the row.
        person.key(Qt::Key_Down).check([&](QWidget *) {
            EXPECT_EQ(Window().cbAccessLevels->currentIndex(), 1);
        });
        person.key(Qt::Key_Tab, Qt::ControlModifier);
    };
    const Way ways[] = {
        {"Delete User", [](DialogScript &person) { person.click("sbDeleteUser"); },
         [](DialogScript &person) { person.answer(QMessageBox::Yes).answer(QMessageBox::Ok); },
         "<no row>",
         {"You want really eliminate user amy ?", "User was eliminated"}},
        {"Change Access",
         [&](DialogScript &person) {
             person.click("sbChangeAccess");
             demote(person);
         },
         [](DialogScript &) {}, "1", {}},
        {"the level on the data page",
         [&](DialogScript &person) {
             person.key(Qt::Key_Tab, Qt::ControlModifier);
             for (int i = 0; i < 4; ++i) // name, real name, the password's button, id
                 person.key(Qt::Key_Tab);
             person.check([](QWidget *) { EXPECT_EQ(Focus(), Window().cbAccessLevels); });
             demote(person);
         },
         [](DialogScript &) {}, "1", {}},
        // A new password or a new user writes the row being edited too.
        {"Change Access, then a new password",
         [&](DialogScript &person) {
             person.click("sbChangeAccess").key(Qt::Key_Down);
             person.click("btnChangePassword").type("n3w pass phrase").click("btnChangePassword");
         },
         [](DialogScript &person) { person.answer(QMessageBox::Ok); }, "1",
         {"Password changed"}},
        {"Change Access, then a new user",
         [&](DialogScript &person) {
             person.click("sbChangeAccess").key(Qt::Key_Down).click("sbNewUser");
         },
         [](DialogScript &person) {
             person.waitFor("NewUser")
                 .type("dora")
                 .key(Qt::Key_Return)
                 .type("Day, Dora")
                 .key(Qt::Key_Return)
                 .type("a fine passphrase")
                 .key(Qt::Key_Return)
                 .type("a fine passphrase")
                 .key(Qt::Key_Return)
                 .key(Qt::Key_Return)
                 .answer(QMessageBox::Ok)
                 .waitFor("UsersAdministration");
         },
         "1", {"New user has been created"}},
    };
    const std::string refusal =
        "amy is the last user at level 0: without him nobody could administer the users";
    // The other user at level 0, if any; master counts though the window
    // does not show him, as he can open it.
    for (const std::string other : {"", "zed", "master"}) {
        const bool another = !other.empty();
        for (const Way &way : ways) {
            SCOPED_TRACE(std::string(way.what) + ", with " + (another ? other : "nobody")
                         + " at level 0 too");
            // Amy at level 0, master at 1 and zed at 10 unless he is the other.
            execElsewhere("users.db",
                          "DELETE FROM {table} WHERE \"User Name\" IN ('amy', 'dora')");
            execElsewhere("users.db",
                          "INSERT INTO {table} (\"User Name\", \"Real Name\", \"Password\","
                          " \"Access\") SELECT 'amy', 'Pond, Amy', \"Password\", 0"
                          " FROM {table} WHERE \"User Name\" = 'master'");
            execElsewhere("users.db", "UPDATE {table} SET \"Access\" = CASE \"User Name\" WHEN '"
                                          + other
                                          + "' THEN 0 WHEN 'master' THEN 1 WHEN 'zed' THEN 10"
                                            " ELSE \"Access\" END");
            DialogScript person;
            person.waitFor("UsersAdministration").check([](QWidget *) {
                Window().DBGrid1->setFocus();
                ClickUserRow("amy");
            });
            way.start(person);
            if (another) {
                way.confirm(person);
            } else {
                person.answer(QMessageBox::Ok);
                person.waitFor("UsersAdministration").check([&](QWidget *) {
                    EXPECT_EQ(table().State(), dsBrowse);
                    EXPECT_EQ(table().FieldByName("User Name").AsString(), "amy");
                    EXPECT_EQ(table().FieldByName("Access").AsInteger(), 0);
                    EXPECT_EQ(Window().cbAccessLevels->currentIndex(), 0);
                    EXPECT_TRUE(GridNames().contains("amy"));
                });
            }
            run(person);
            if (another) {
                EXPECT_EQ(Texts(person), way.saidWhenAllowed);
                EXPECT_EQ(stored("amy", "Access"), way.storedWhenAllowed);
            } else {
                ASSERT_EQ(person.boxes().size(), 1u);
                EXPECT_EQ(person.boxes()[0].icon, QMessageBox::Warning);
                EXPECT_EQ(Texts(person), std::vector<std::string>{refusal});
                EXPECT_EQ(stored("amy", "Access"), "0");
                EXPECT_EQ(stored("amy", "Real Name"), "Pond, Amy");
            }
        }
    }
}

// The person logged in through the component, his row changed or deleted in
// the window: once it closes, the component answers for the row as it now
// stands, and says so once; a window that left his row alone says nothing.
TEST_P(UsersAdmEngineTest, TheLoggedInUserFollowsHisRowOnceTheWindowCloses)
{
    struct Case {
        const char *login, *password;
        std::function<void(DialogScript &)> change; // his row selected, on the list
        int told; // how many times currentUserChanged was emitted
        const char *userName, *realName;
        int level; // the weakest level AccessLevelOK grants, or -1 for none
    };
    const Case cases[] = {
        {"eve", "pw-eve", [](DialogScript &) {}, 0, "eve", "amy", 5},
        {"zed", "zz",
         [](DialogScript &person) {
             person.click("sbChangeAccess").key(Qt::Key_Up).key(Qt::Key_Up);
             person.key(Qt::Key_Tab, Qt::ControlModifier);
         },
         1, "zed", "Brown, Zed", 8},
        {"carl", "",
         [](DialogScript &person) {
             person.click("sbChangeData").key(Qt::Key_End).type("a").key(Qt::Key_Return);
             person.key(Qt::Key_End).type(" Jr.").key(Qt::Key_Tab, Qt::ControlModifier);
         },
         1, "carla", "Zimmer, Carl Jr.", 9},
        // Another user deleted.
        {"carla", "",
         [](DialogScript &person) {
             person.check([](QWidget *) { ClickUserRow("zed"); }).click("sbDeleteUser").answer(QMessageBox::Yes).answer(QMessageBox::Ok);
             person.waitFor("UsersAdministration");
         },
         0, "carla", "Zimmer, Carl Jr.", 9},
        {"eve", "pw-eve",
         [](DialogScript &person) {
             person.click("sbDeleteUser").answer(QMessageBox::Yes).answer(QMessageBox::Ok);
             person.waitFor("UsersAdministration");
         },
         1, "", "", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.login) + ", " + std::to_string(c.told) + " signal(s)");
        DialogScript login;
        typeLogin(login, c.login, c.password);
        ASSERT_TRUE(LoginAs(*gatehold_, login));
        int told = 0;
        const QMetaObject::Connection counting = QObject::connect(
            gatehold_.get(), &TGatehold::currentUserChanged, [&] { ++told; });
        int out = 0; // loggedOut: for a deleted row alone
        const QMetaObject::Connection outs =
            QObject::connect(gatehold_.get(), &TGatehold::loggedOut, [&] { ++out; });
        DialogScript person;
        person.waitFor("UsersAdministration").check([&](QWidget *) {
            Window().DBGrid1->setFocus();
            ClickUserRow(c.login);
        });
        c.change(person);
        run(person);
        QObject::disconnect(counting);
        QObject::disconnect(outs);
        EXPECT_EQ(told, c.told);
        EXPECT_EQ(out, c.level < 0 ? 1 : 0);
        EXPECT_EQ(gatehold_->IsLoggedIn(), c.level >= 0);
        EXPECT_EQ(gatehold_->CurrentUser().UserName, c.userName);
        EXPECT_EQ(gatehold_->CurrentUser().RealName, c.realName);
        for (int level = 0; level <= kNoAccess; ++level)
            EXPECT_EQ(gatehold_->AccessLevelOK(level), c.level >= 0 && level >= c.level) << level;
    }
    // A new login after a deletion is a login like any other.
    DialogScript login;
    typeLogin(login, "amy", "pw-amy");
    ASSERT_TRUE(LoginAs(*gatehold_, login));
    EXPECT_TRUE(gatehold_->AccessLevelOK(3));
    EXPECT_FALSE(gatehold_->AccessLevelOK(2));
}

INSTANTIATE_TEST_SUITE_P(Engines, UsersAdmEngineTest,
                         ::testing::Values(Engine::File, Engine::Server), EngineName);

// A picture of each page as the administrator sees it. With
// GATEHOLD_SCREENSHOTS set to a directory, they are written there (the
// README shows them).
TEST_F(UsersAdmTest, PicturesOfBothPages)
{
    std::map<QString, QImage> pictures;
    DialogScript person;
    person.waitFor("UsersAdministration").check([&](QWidget *w) {
        ClickUserRow("eve");
        pictures["users-administration.png"] = w->grab().toImage();
    });
    person.click("sbChangeData").click("btnChangePassword").type("n3w pass phrase").check([&](QWidget *w) {
        pictures["users-data.png"] = w->grab().toImage();
    });
    person.key(Qt::Key_Escape).answer(QMessageBox::Yes).waitFor("UsersAdministration");
    run(person);
    for (const auto &[file, image] : pictures) {
        EXPECT_EQ(image.size(), QSize(624, 448) * image.devicePixelRatio());
        KeepPicture(image, file, {image.width() / 2, image.height() - 3}, 100);
    }
}

// An administrator without a mouse: every step below is a key press.
TEST_F(UsersAdmTest, AKeyboardOnlyAdministratorAddsChangesDeletesAndLeaves)
{
    DialogScript person;
    person.waitFor("UsersAdministration").check([&](QWidget *) {
        EXPECT_EQ(Focus(), Window().pc->tabBar());
    });
    // Tab leaves the tab bar for the grid, and Tab and Shift+Tab leave the grid.
    person.key(Qt::Key_Tab).check([&](QWidget *) { EXPECT_EQ(Focus(), Window().DBGrid1); });
    person.key(Qt::Key_Tab).check([&](QWidget *) {
        EXPECT_EQ(Focus(), Window().DBNavigator1->Button(nbNext)); // First and Prior: disabled
    });
    person.key(Qt::Key_Backtab).key(Qt::Key_Backtab).check([&](QWidget *) {
        EXPECT_EQ(Focus(), Window().pc->tabBar());
    });
    person.key(Qt::Key_Tab);

    // A new user, through the new-user dialog.
    person.key(Qt::Key_N, Qt::ControlModifier).waitFor("NewUser").type("dora");
    person.key(Qt::Key_Return).type("Dora Day").key(Qt::Key_Return).type("dora's own passphrase");
    person.key(Qt::Key_Return).type("dora's own passphrase").key(Qt::Key_Return).key(Qt::Key_Return);
    person.answerWithKey(Qt::Key_Return).waitFor("UsersAdministration");

    // Her level, on the data page: found by typing her name in the grid.
    person.check([&](QWidget *) { EXPECT_EQ(Focus(), Window().DBGrid1); });
    person.type("dora").key(Qt::Key_L, Qt::ControlModifier).check([&](QWidget *) {
        EXPECT_EQ(Window().pc->currentWidget(), Window().tbshtUsersData);
        EXPECT_EQ(Focus(), Window().cbAccessLevels);
        EXPECT_EQ(Window().DBEdit1->text(), "dora");
    });
    person.key(Qt::Key_Home);
    // Ctrl+Tab back to the list posts the row, as leaving the page does.
    person.key(Qt::Key_Tab, Qt::ControlModifier).check([&](QWidget *) {
        EXPECT_EQ(Window().pc->currentWidget(), Window().tbshtUsersList);
        EXPECT_EQ(table().State(), dsBrowse);
        EXPECT_EQ(stored("dora", "Access"), "0");
        EXPECT_EQ(Focus(), Window().DBGrid1);
    });

    // Another user deleted: the last in the list.
    person.key(Qt::Key_End, Qt::ControlModifier).key(Qt::Key_Delete, Qt::ControlModifier);
    person.answerWithKey(Qt::Key_Return).answerWithKey(Qt::Key_Return);

    // A change left in the edit is posted by Escape, which leaves the window.
    person.waitFor("UsersAdministration").key(Qt::Key_Home, Qt::ControlModifier).key(Qt::Key_F2).check([&](QWidget *) {
        EXPECT_EQ(Focus(), Window().DBEdit1);
        EXPECT_EQ(table().State(), dsEdit);
    });
    person.key(Qt::Key_Return).key(Qt::Key_End).type(" Jr.").key(Qt::Key_Escape);
    person.run([&] { gatehold_->UsersAdm(); });
    EXPECT_TRUE(person.completed()) << person.report().toStdString();
    EXPECT_EQ(UsersAdministration, nullptr);
    EXPECT_EQ(Texts(person), (std::vector<std::string>{"New user has been created",
                                                       "You want really eliminate user zed ?",
                                                       "User was eliminated"}));
    EXPECT_EQ(stored("dora", "Real Name"), "Dora Day");
    EXPECT_EQ(stored("dora", "Access"), "0");
    EXPECT_EQ(stored("zed", "Access"), "<no row>");
    EXPECT_EQ(stored("amy", "Real Name"), "Pond, Amy Jr.");
}

// Ctrl+S saves the row being edited where the person is: the page and the
// field keep the focus, and a later change is another edit. Without a change
// under way it does nothing. Key presses only.
TEST_F(UsersAdmTest, CtrlSPostsTheRowBeingEditedAndLeavesTheFocusWhereItWas)
{
    DialogScript person;
    person.waitFor("UsersAdministration").key(Qt::Key_Tab).type("carl");
    person.key(Qt::Key_S, Qt::ControlModifier).check([&](QWidget *) {
        EXPECT_EQ(table().State(), dsBrowse);
        EXPECT_EQ(Focus(), Window().DBGrid1);
    });
    person.key(Qt::Key_F2).key(Qt::Key_Return).key(Qt::Key_End).type(" Jr.");
    person.key(Qt::Key_S, Qt::ControlModifier).check([&](QWidget *) {
        EXPECT_EQ(table().State(), dsBrowse);
        EXPECT_EQ(stored("carl", "Real Name"), "Zimmer, Carl Jr.");
        EXPECT_EQ(Window().pc->currentWidget(), Window().tbshtUsersData);
        EXPECT_EQ(Focus(), Window().DBEdit2);
    });
    // The level, from its list: saved at once, still on the list.
    person.key(Qt::Key_L, Qt::ControlModifier).key(Qt::Key_Up);
    person.key(Qt::Key_S, Qt::ControlModifier).check([&](QWidget *) {
        EXPECT_EQ(table().State(), dsBrowse);
        EXPECT_EQ(stored("carl", "Access"), "8");
        EXPECT_EQ(Focus(), Window().cbAccessLevels);
    });
    person.key(Qt::Key_Escape);
    person.run([&] { gatehold_->UsersAdm(); });
    EXPECT_TRUE(person.completed()) << person.report().toStdString();
    EXPECT_TRUE(person.boxes().empty());
    EXPECT_EQ(stored("carl", "Real Name"), "Zimmer, Carl Jr.");
    EXPECT_EQ(stored("carl", "Access"), "8");
}

// On a dark palette the navigator's enabled arrows are the light ones, and
// the disabled ones are dimmer: each state follows the palette. The picture
// is kept as users-administration-dark.png.
TEST_F(UsersAdmTest, OnADarkPaletteEnabledAndDisabledArrowsAreToldApart)
{
    const QString style = QApplication::style()->name();
    const QPalette light = QApplication::palette();
    QApplication::setStyle("Fusion");
    QApplication::setPalette(DarkPalette());

    // The brightest and the darkest pixel of a button's glyph.
    const auto inkRange = [](QWidget *button) {
        const QImage image = button->grab().toImage();
        const QRect glyph = QRect(QPoint(), QSize(16, 16) * image.devicePixelRatio())
                                .translated((image.rect().center() - QPoint(8, 8))
                                            * image.devicePixelRatio());
        int lightest = 0, darkest = 255;
        for (int y = glyph.top(); y <= glyph.bottom(); ++y)
            for (int x = glyph.left(); x <= glyph.right(); ++x) {
                const int grey = qGray(image.pixel(x, y));
                lightest = std::max(lightest, grey);
                darkest = std::min(darkest, grey);
            }
        return std::pair{lightest, darkest};
    };
    QImage picture;
    DialogScript person;
    person.waitFor("UsersAdministration").check([&](QWidget *w) {
        TDBNavigator *nav = Window().DBNavigator1;
        ASSERT_FALSE(nav->Button(nbPrior)->isEnabled()); // on the first row
        ASSERT_TRUE(nav->Button(nbNext)->isEnabled());
        const auto enabled = inkRange(nav->Button(nbNext));
        const auto disabled = inkRange(nav->Button(nbPrior));
        EXPECT_GT(enabled.first, 230) << "white arrows on a dark button";
        EXPECT_LT(disabled.first, 170) << "dimmer than the enabled ones";
        picture = w->grab().toImage();
    });
    run(person);
    QApplication::setPalette(light);
    QApplication::setStyle(style);
    KeepPicture(picture, "users-administration-dark.png", {picture.width() / 2, 40}, 100);
}

// Under Brazilian Portuguese every text of the window, its tooltips, what
// screen readers are told and its message boxes are Portuguese; the picture
// is kept as users-administration-pt_BR.png.
TEST_F(UsersAdmTest, UnderBrazilianPortugueseTheWindowAndItsBoxesArePortuguese)
{
    ASSERT_TRUE(InstallTranslator(QLocale("pt_BR")));
    struct English {
        ~English() { RemoveTranslator(); }
    } english;
    QImage picture;
    DialogScript person;
    person.waitFor("UsersAdministration").check([&](QWidget *w) {
        TUsersAdministration &adm = Window();
        EXPECT_EQ(adm.windowTitle(), "Administração de Usuários");
        EXPECT_EQ(adm.pc->tabText(0), "Lista de Usuários");
        EXPECT_EQ(adm.pc->tabText(1), "Dados dos Usuários");
        EXPECT_EQ(adm.DBGrid1->ColumnTitles(),
                  (QStringList{"Nome do Usuário", "Nome Real", "Senha (Criptografada)", "Código",
                               "Nível de Acesso"}));
        EXPECT_EQ(adm.sbNewUser->text(), "Novo Usuário");
        EXPECT_EQ(adm.sbNewUser->toolTip(), "Novo Usuário (Ctrl+N)");
        EXPECT_EQ(adm.sbDeleteUser->accessibleDescription(), "Atalho: Ctrl+Del");
        EXPECT_EQ(adm.sbExit->text(), "Sair");
        EXPECT_EQ(adm.lblIndex->text(), "Í&ndice");
        EXPECT_EQ(adm.cbIndice->itemText(2), "por Nível de Acesso");
        EXPECT_EQ(adm.cbAccessLevels->itemText(0), "Nível 0");
        EXPECT_EQ(adm.cbAccessLevels->itemText(10), "Sem Acesso");
        EXPECT_EQ(adm.DBNavigator1->Button(nbFirst)->accessibleName(), "Primeiro registro");
        EXPECT_EQ(adm.sbRevealPassword->accessibleName(), "Mostrar a senha digitada");
        ClickUserRow("eve");
        picture = w->grab().toImage();
    });
    person.key(Qt::Key_Delete, Qt::ControlModifier).answer(QMessageBox::No);
    person.waitFor("UsersAdministration");
    run(person);
    ASSERT_EQ(person.boxes().size(), 1u);
    EXPECT_EQ(person.boxes()[0].caption, "Confirmação");
    EXPECT_EQ(person.boxes()[0].text, "Deseja realmente eliminar o usuário eve?");
    EXPECT_EQ(person.boxes()[0].buttonTexts, (std::vector<QString>{"&Sim", "&Não"}));
    EXPECT_EQ(stored("eve", "Access"), "5");
    KeepPicture(picture, "users-administration-pt_BR.png", {picture.width() / 2, 40}, 100);
}

TEST_F(UsersAdmTest, OnATableThatIsNotOpenNoWindowShows)
{
    gatehold_->CloseTable();
    EXPECT_THROW(gatehold_->UsersAdm(), EGateholdError);
    EXPECT_EQ(UsersAdministration, nullptr);
}

// In a table that stores hashes, the window's new user and new password
// are stored as hashes that the cipher cannot turn back.
TEST_P(UsersAdmEngineTest, ATableOfHashesGetsHashesFromTheWindow)
{
    TUsersTable(table()).SetStorage({true, TKdfLimit::Min});
    DialogScript person;
    TypeNewUser(person.waitFor("UsersAdministration"), "dora", "Dora Day", "dora's own passphrase")
        .answer(QMessageBox::Ok);
    person.waitFor("UsersAdministration").check([](QWidget *) { ClickUserRow("amy"); });
    person.click("sbChangeData").click("btnChangePassword").type("n3w pass phrase");
    person.click("btnChangePassword").answer(QMessageBox::Ok);
    run(person);
    EXPECT_EQ(Texts(person),
              (std::vector<std::string>{"New user has been created", "Password changed"}));
    for (const auto &[name, password] : {std::pair{"dora", "dora's own passphrase"}, {"amy", "n3w pass phrase"}}) {
        SCOPED_TRACE(name);
        const std::string form = stored(name, "Password");
        EXPECT_TRUE(IsPasswordHash(form)) << form;
        EXPECT_NE(DecryptPassword(form), password);
        SessionPassword key(EncipherPassword(kTablePassword));
        auto t = this->openUsers();
        const TUsersTable users(*t);
        ASSERT_TRUE(users.FindUser(name));
        EXPECT_TRUE(users.PasswordMatches(password));
        EXPECT_FALSE(users.PasswordMatches("pw-amy"));
    }
    // The rows nobody wrote keep their form.
    EXPECT_EQ(stored("zed", "Password"), EncryptPassword("zz"));
}

} // namespace
} // namespace gatehold::testing
