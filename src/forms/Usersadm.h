// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

#include "Component.h"
#include "Form.h"

#include <string>

class QComboBox;
class QFrame;
class QLabel;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace gatehold {

class TDataSource;
class TDBEdit;
class TDBGrid;
class TDBNavigator;
class TTable;

// The users administration window: the users of a table but "master" in a
// grid, in the order chosen; new users, changes to names, passwords and
// access levels, deletions. It works on the table given to Call, which it
// filters while it is shown; the order chosen stays after it closes.
class GATEHOLD_WIDGETS_AUTOTEST_EXPORT TUsersAdministration : public TForm {
    Q_OBJECT

public:
    explicit TUsersAdministration(QWidget *owner = nullptr);
    ~TUsersAdministration() override;

    // Runs the window on `table` until it closes; `onShowAcessLevels` (may be
    // empty) is what the Access Levels button calls, with a null sender.
    void Call(TNotifyEvent onShowAcessLevels, TTable &table);

    TDataSource *dstblUsers;
    QTabWidget *pc;
    QWidget *tbshtUsersList;
    QWidget *tbshtUsersData;
    TDBGrid *DBGrid1;
    QFrame *ToolBar;
    QToolButton *sbNewUser;
    QToolButton *sbChangeData;
    QToolButton *sbChangeAccess;
    QToolButton *sbDeleteUser;
    QFrame *Panel1;
    TDBNavigator *DBNavigator1;
    QComboBox *cbIndice;
    QLabel *lblIndex;
    QToolButton *sbAccessLevels;
    QToolButton *sbExit;
    QFrame *Panel2;
    TDBEdit *DBEdit1;
    QLabel *lblUserName;
    QLabel *lblRealName;
    TDBEdit *DBEdit2;
    QLabel *lblPassword;
    TDBEdit *DBEdit3;
    QPushButton *btnChangePassword;
    QLineEdit *edtNovaSenha;
    QCheckBox *cbTemporary;
    // While on, edtNovaSenha shows what was typed, as that password is typed
    // once only and is masked otherwise.
    QToolButton *sbRevealPassword;
    QLabel *lblNewPassword;
    QLabel *lblId;
    TDBEdit *DBEdit4;
    QLabel *lblAccessLevel;
    QComboBox *cbAccessLevels;
    // "?": the window's keys, as F1 lists them.
    QToolButton *sbKeys;

    // What the grid and DBEdit3 show for every stored password: the stored
    // form turns back into the password, so none of it is shown.
    static const QString PasswordMask;

protected:
    void FormActivate() override;
    void FormKeyDown(QWidget *sender, int &key, Qt::KeyboardModifiers shift) override;
    void cbIndiceChange();
    void sbNewUserClick();
    void sbDeleteUserClick();
    void sbExitClick();
    void sbAccessLevelsClick();

    void sbChangeDataClick();
    void sbChangeAccessClick();
    void pcChange();
    void tbshtUsersDataEnter();
    void tbshtUsersDataExit();
    void cbAccessLevelsChange();
    void btnChangePasswordClick();
    void edtNovaSenhaExit();

    void done(int result) override;
    // Escape leaves the window as Exit does; the other commands' keys are the
    // toolbar buttons' shortcuts, shown in their tooltips and listed by F1
    // and "?". Ctrl+Tab (or Ctrl+PgDown) and Ctrl+Shift+Tab (Ctrl+PgUp) turn
    // to the other page; Ctrl+S posts the row being edited.
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool Compact() override;
    // The toolbar's commands, the pages' and Ctrl+S's keys, besides every form's.
    std::vector<TKeyHelp> Keys() const override;

private:
    // Posts the row being edited; whether it was written. A change that
    // takes the last user at level 0 from it is refused and dropped.
    bool PostRow();
    // Whether the current row, as stored, is the last user at level 0; the
    // person is told so when it is.
    bool RefusedAsLastAdministrator();
    // Whether a pending change of level that takes the last user at level 0
    // from it was refused, and the edit dropped.
    bool DroppedLastAdministratorChange();
    TTable &Table() const;
    void ApplyEnablingRule();
    void SetActivePage(QWidget *page);
    void TurnPage();
    void EndPasswordChange();
    bool PasswordRefused();
    void RecoverFromFailedInsert(const std::string &userName);
    void FocusChanged(QWidget *old, QWidget *now);

    TNotifyEvent FOnShowAcessLevels;
    TTable *table_ = nullptr;
    bool changingPage_ = false; // the page is being changed by code, not by the person
};

// The administration window while the component's UsersAdm runs, else null.
GATEHOLD_WIDGETS_AUTOTEST_EXPORT extern TUsersAdministration *UsersAdministration;

} // namespace gatehold
