// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "Usersadm.h"

#include "Application.h"
#include "AuditTrail.h"
#include "UsersAudit.h"
#include "DBErrors.h"
#include "DBEdit.h"
#include "DBGrid.h"
#include "DBNavigator.h"
#include "DataSource.h"
#include "Gateholdres.h"
#include "Newuser.h"
#include "PaletteIcon_p.h"
#include "Strings.h"
#include "Table.h"
#include "UsersTable.h"
#include "ui_Usersadm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QToolButton>


namespace gatehold {

TUsersAdministration *UsersAdministration = nullptr;

const QString TUsersAdministration::PasswordMask = QStringLiteral("********");

namespace {

// The entries of cbIndice, in their order.
const char *const kIndexes[] = {UsersIndex::ByUserName, UsersIndex::ByRealName,
                                UsersIndex::ByAccess};

// An open eye, for the button that shows a typed password.
QIcon EyeIcon(const QPalette &palette)
{
    return PaletteIcon({QStringLiteral("view-reveal-symbolic"), QStringLiteral("password-show-on")},
                       palette, [](QPainter &p, const QColor &ink) {
                           p.setPen(QPen(ink, 1.2));
                           QPainterPath lid;
                           lid.moveTo(1.5, 8);
                           lid.quadTo(8, 1, 14.5, 8);
                           lid.quadTo(8, 15, 1.5, 8);
                           p.drawPath(lid);
                           p.setBrush(ink);
                           p.drawEllipse(QPointF(8, 8), 2.5, 2.5);
                       });
}

// The toolbar's commands from the keyboard. Exit's key is Escape, taken by
// the window itself (keyPressEvent), so that the new-password edit can keep
// its own meaning for it.
struct ToolShortcut {
    QToolButton *TUsersAdministration::*button;
    QKeyCombination keys;
};

const ToolShortcut kToolShortcuts[] = {
    {&TUsersAdministration::sbNewUser, QKeyCombination(Qt::ControlModifier, Qt::Key_N)},
    {&TUsersAdministration::sbChangeData, QKeyCombination(Qt::Key_F2)},
    {&TUsersAdministration::sbChangeAccess, QKeyCombination(Qt::ControlModifier, Qt::Key_L)},
    {&TUsersAdministration::sbDeleteUser, QKeyCombination(Qt::ControlModifier, Qt::Key_Delete)},
    {&TUsersAdministration::sbAccessLevels, QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_L)},
    {&TUsersAdministration::sbExit, QKeyCombination(Qt::Key_Escape)},
};

bool Editing(const TTable &table)
{
    return table.State() == dsEdit || table.State() == dsInsert;
}

bool Inside(const QWidget *widget, const QWidget *container)
{
    return widget && (widget == container || container->isAncestorOf(widget));
}

} // namespace

TUsersAdministration::TUsersAdministration(QWidget *owner) : TForm(owner)
{
    Ui::TUsersAdministration ui;
    ui.setupUi(this);
    dstblUsers = new TDataSource();
    dstblUsers->setParent(this);
    dstblUsers->SetName("dstblUsers");
    pc = ui.pc;
    tbshtUsersList = ui.tbshtUsersList;
    tbshtUsersData = ui.tbshtUsersData;
    DBGrid1 = ui.DBGrid1;
    ToolBar = ui.ToolBar;
    sbNewUser = ui.sbNewUser;
    sbChangeData = ui.sbChangeData;
    sbChangeAccess = ui.sbChangeAccess;
    sbDeleteUser = ui.sbDeleteUser;
    Panel1 = ui.Panel1;
    DBNavigator1 = ui.DBNavigator1;
    cbIndice = ui.cbIndice;
    lblIndex = ui.lblIndex;
    sbAccessLevels = ui.sbAccessLevels;
    sbExit = ui.sbExit;
    Panel2 = ui.Panel2;
    DBEdit1 = ui.DBEdit1;
    lblUserName = ui.lblUserName;
    lblRealName = ui.lblRealName;
    DBEdit2 = ui.DBEdit2;
    lblPassword = ui.lblPassword;
    DBEdit3 = ui.DBEdit3;
    btnChangePassword = ui.btnChangePassword;
    edtNovaSenha = ui.edtNovaSenha;
    cbTemporary = ui.cbTemporary;
    sbRevealPassword = ui.sbRevealPassword;
    lblNewPassword = ui.lblNewPassword;
    lblId = ui.lblId;
    DBEdit4 = ui.DBEdit4;
    lblAccessLevel = ui.lblAccessLevel;
    cbAccessLevels = ui.cbAccessLevels;
    Prepare(624, 448);

    for (TDBEdit *edit : {DBEdit1, DBEdit2, DBEdit3, DBEdit4})
        edit->SetDataSource(dstblUsers);
    DBGrid1->SetDataSource(dstblUsers);
    DBNavigator1->SetDataSource(dstblUsers);
    DBGrid1->SetColumnMask(2, PasswordMask);
    DBEdit3->SetMaskText(PasswordMask);
    lblNewPassword->hide();
    cbTemporary->hide();
    edtNovaSenha->hide();
    sbRevealPassword->hide();
    sbRevealPassword->setText({}); // its icon is drawn when it first shows
    // The toolbar's keys press its buttons at once (a disabled one does
    // nothing). The buttons take no focus, so a command given from the
    // keyboard leaves the focus, and a row being edited, where it was, as a
    // click does.
    for (const ToolShortcut &s : kToolShortcuts) {
        if (s.button == &TUsersAdministration::sbExit)
            continue;
        auto *shortcut = new QShortcut(QKeySequence(s.keys), this);
        connect(shortcut, &QShortcut::activated, this->*s.button, &QAbstractButton::click);
    }
    // Ctrl+S saves a change without leaving the page or the field.
    connect(new QShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_S), this),
            &QShortcut::activated, this, [this] {
                if (table_ && Table().Active() && Editing(Table()))
                    PostRow();
            });
    // "?" beside the pages' tabs, where the tab bar leaves room: the keys
    // for a person who never hovers over a button to read its tooltip.
    sbKeys = new QToolButton(pc);
    sbKeys->setObjectName(QStringLiteral("sbKeys"));
    sbKeys->setText(QStringLiteral("?"));
    sbKeys->setAutoRaise(sbExit->autoRaise());
    sbKeys->setFocusPolicy(sbExit->focusPolicy());
    pc->setCornerWidget(sbKeys, Qt::TopRightCorner);
    OnClick(sbKeys, [this] { ShowKeys(); });
    // The list page in the order it reads: grid, navigator, index.
    QWidget *chain[] = {pc->tabBar(), DBGrid1, DBNavigator1->Button(nbFirst),
                        DBNavigator1->Button(nbPrior), DBNavigator1->Button(nbNext),
                        DBNavigator1->Button(nbLast), cbIndice};
    for (std::size_t i = 1; i < std::size(chain); ++i)
        setTabOrder(chain[i - 1], chain[i]);
    // Labels that name the controls without text of their own, for screen readers.
    lblNewPassword->setBuddy(edtNovaSenha);
    lblAccessLevel->setBuddy(cbAccessLevels);

    OnClick(sbNewUser, [this] { sbNewUserClick(); });
    OnClick(sbChangeData, [this] { sbChangeDataClick(); });
    OnClick(sbChangeAccess, [this] { sbChangeAccessClick(); });
    OnClick(sbDeleteUser, [this] { sbDeleteUserClick(); });
    OnClick(sbAccessLevels, [this] { sbAccessLevelsClick(); });
    OnClick(sbExit, [this] { sbExitClick(); });
    OnClick(btnChangePassword, [this] { btnChangePasswordClick(); });
    OnExit(edtNovaSenha, [this] { edtNovaSenhaExit(); });
    // A choice by the person, by mouse or key; not one made in code.
    connect(cbIndice, &QComboBox::activated, this, [this] { Guarded([this] { cbIndiceChange(); }); });
    connect(cbAccessLevels, &QComboBox::activated, this,
            [this] { Guarded([this] { cbAccessLevelsChange(); }); });
    connect(pc, &QTabWidget::currentChanged, this, [this] {
        if (!changingPage_)
            Guarded([this] { pcChange(); });
    });
    connect(sbRevealPassword, &QToolButton::toggled, this, [this](bool on) {
        edtNovaSenha->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password);
    });
    connect(qApp, &QApplication::focusChanged, this, &TUsersAdministration::FocusChanged);
}

TUsersAdministration::~TUsersAdministration()
{
    // The controls go after this part of the window: their focus changes
    // must not reach it.
    disconnect(qApp, nullptr, this, nullptr);
    edtNovaSenha->clear();
}

TTable &TUsersAdministration::Table() const
{
    return *table_;
}

void TUsersAdministration::Call(TNotifyEvent onShowAcessLevels, TTable &table)
{
    table_ = &table;
    const TUsersAudit audit(table); // what is changed here is on the record
    // The filter first: the controls then read the rows they show once,
    // not the whole table and then the filtered rows again.
    table.SetFiltered(true);
    table.SetFilter("[User Name]<>'master'");
    dstblUsers->SetDataSet(&table);
    FOnShowAcessLevels = std::move(onShowAcessLevels);
    cbIndice->setCurrentIndex(0);
    ApplyEnablingRule();
    SetActivePage(tbshtUsersList);
    ShowModal();
    table.SetFiltered(false);
    table.SetFilter("");
}

void TUsersAdministration::ApplyEnablingRule()
{
    // Whether there is any user is one row's read, not a count of them all.
    const bool any = !Table().IsEmpty();
    for (QWidget *w : {static_cast<QWidget *>(sbChangeData), static_cast<QWidget *>(sbChangeAccess),
                       static_cast<QWidget *>(sbDeleteUser), static_cast<QWidget *>(pc)})
        w->setEnabled(any);
}

void TUsersAdministration::SetActivePage(QWidget *page)
{
    changingPage_ = true;
    pc->setCurrentWidget(page);
    changingPage_ = false;
}

void TUsersAdministration::FormActivate()
{
    SetCaption(SAdmCaption);
    SetCaption(lblIndex, SAdmIndex);
    const int titles[] = {SAdmColUserName, SAdmColRealName, SAdmColPassword, SAdmColUserId,
                          SAdmColAccess};
    for (int column = 0; column < 5; ++column)
        DBGrid1->SetColumnTitle(column, QString::fromStdString(LoadStr(titles[column])));
    pc->setTabText(pc->indexOf(tbshtUsersData), QString::fromStdString(LoadStr(SAdmTabUsersData)));
    pc->setTabText(pc->indexOf(tbshtUsersList), QString::fromStdString(LoadStr(SAdmTabUsersList)));
    SetCaption(lblUserName, SAdmUserName);
    SetCaption(lblRealName, SAdmRealName);
    SetCaption(lblPassword, SAdmPassword);
    SetCaption(lblNewPassword, SAdmNewPassword);
    SetCaption(cbTemporary, SAdmTemporaryPassword);
    SetCaption(lblId, SAdmUserId);
    SetCaption(lblAccessLevel, SAdmAccessLevel);
    SetCaption(btnChangePassword, SAdmChangePassword);
    SetCaption(sbNewUser, SAdmNewUser);
    SetCaption(sbChangeData, SAdmChangeData);
    SetCaption(sbChangeAccess, SAdmChangeAccess);
    SetCaption(sbDeleteUser, SAdmDeleteUser);
    SetCaption(sbAccessLevels, SAdmAccessLevels);
    SetCaption(sbExit, SAdmExit);
    for (const ToolShortcut &s : kToolShortcuts) {
        QToolButton *button = this->*s.button;
        const std::string keys =
            QKeySequence(s.keys).toString(QKeySequence::NativeText).toStdString();
        button->setToolTip(QString::fromStdString(
            FmtStr(LoadStr(SShortcutHint), {button->text().toStdString(), keys})));
        button->setAccessibleDescription(
            QString::fromStdString(FmtStr(LoadStr(SShortcutDescription), {keys})));
    }
    sbKeys->setAccessibleName(QString::fromStdString(LoadStr(SKeysCommand)));
    sbKeys->setToolTip(QString::fromStdString(
        FmtStr(LoadStr(SShortcutHint),
               {LoadStr(SKeysCommand),
                QKeySequence(Qt::Key_F1).toString(QKeySequence::NativeText).toStdString()})));
    sbRevealPassword->setAccessibleName(QString::fromStdString(LoadStr(SRevealPassword)));
    sbRevealPassword->setToolTip(sbRevealPassword->accessibleName());
    DBGrid1->setAccessibleName(pc->tabText(pc->indexOf(tbshtUsersList)));
    cbIndice->clear();
    for (int id : {SAdmByUserName, SAdmByRealName, SAdmByAccessLevel})
        cbIndice->addItem(QString::fromStdString(LoadStr(id)));
    cbAccessLevels->clear();
    for (char digit = '0'; digit <= '9'; ++digit)
        cbAccessLevels->addItem(QString::fromStdString(LoadStr(SAdmLevel) + ' ' + digit));
    cbAccessLevels->addItem(QString::fromStdString(LoadStr(SAdmNoAccess)));

    // The refill leaves both lists without a selection; they show what is in
    // force instead: the table's order, and the current row's level.
    const std::string order = Table().IndexFieldNames();
    for (int i = 0; i < 3; ++i)
        if (order == kIndexes[i])
            cbIndice->setCurrentIndex(i);
    if (Table().Active() && !Table().IsEmpty())
        cbAccessLevels->setCurrentIndex(Table().FieldByName(UsersField::Access).AsInteger());
}

void TUsersAdministration::FormKeyDown(QWidget *sender, int &key, Qt::KeyboardModifiers shift)
{
    TForm::FormKeyDown(sender, key, shift); // Enter moves on
    if (key == 0)
        return;
    if (shift.testFlag(Qt::ControlModifier)
        && (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_PageDown
            || key == Qt::Key_PageUp)) {
        // The other page, from any control: a list or a grid would take the
        // key for itself before the page control saw it.
        key = 0;
        TurnPage();
        return;
    }
    if (sender == cbAccessLevels)
        cbAccessLevelsChange(); // cbAccessLevelsKeyDown, before the list acts on the key
    else if (sender == edtNovaSenha && key == Qt::Key_Escape) {
        edtNovaSenhaExit(); // edtNovaSenhaKeyDown
        // Answered here: the key does not go on to leave the window.
        key = 0;
    }
}

// As a click on the other tab, then into the page: the list's grid or the
// first of the data page's edits. Leaving the data page posts its row.
void TUsersAdministration::TurnPage()
{
    if (!pc->isEnabled())
        return;
    pc->setCurrentIndex(1 - pc->currentIndex());
    QWidget *first = pc->currentWidget() == tbshtUsersList ? static_cast<QWidget *>(DBGrid1)
                                                           : static_cast<QWidget *>(DBEdit1);
    first->setFocus(Qt::TabFocusReason);
}

void TUsersAdministration::keyPressEvent(QKeyEvent *event)
{
    // Escape that no control took leaves the window as Exit does, posting a
    // row being edited first (in the new-password edit it only asks whether to
    // drop the new password: FormKeyDown).
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        sbExit->click();
        return;
    }
    TForm::keyPressEvent(event);
}

std::vector<TForm::TKeyHelp> TUsersAdministration::Keys() const
{
    std::vector<TKeyHelp> keys;
    for (const ToolShortcut &s : kToolShortcuts)
        if (s.button != &TUsersAdministration::sbExit)
            keys.push_back({QKeySequence(s.keys).toString(QKeySequence::NativeText),
                            (this->*s.button)->text().remove(QLatin1Char('&')).toStdString()});
    const auto name = [](QKeyCombination k) {
        return QKeySequence(k).toString(QKeySequence::NativeText);
    };
    keys.push_back({name(QKeyCombination(Qt::ControlModifier, Qt::Key_Tab)) + QStringLiteral(", ")
                        + name(QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Tab)),
                    LoadStr(SKeysTurnPage)});
    keys.push_back({name(QKeyCombination(Qt::ControlModifier, Qt::Key_S)), LoadStr(SKeysSave)});
    for (TKeyHelp &k : TForm::Keys()) {
        if (k.keys == name(Qt::Key_Escape))
            k.what = LoadStr(SKeysExit); // Exit: the row being edited is posted first
        keys.push_back(std::move(k));
    }
    return keys;
}

// Two rows of three commands, when one row of six is wider than the screen
// (a long translation at a large scale).
bool TUsersAdministration::Compact()
{
    auto *grid = qobject_cast<QGridLayout *>(ToolBar->layout());
    if (!grid)
        return false;
    QToolButton *const buttons[] = {sbNewUser, sbChangeData, sbChangeAccess,
                                    sbDeleteUser, sbAccessLevels, sbExit};
    for (QToolButton *b : buttons)
        grid->removeWidget(b);
    for (int i = 0; i < 6; ++i)
        grid->addWidget(buttons[i], i / 3, i % 3);
    for (int column = 3; column < 6; ++column)
        grid->setColumnMinimumWidth(column, 0);
    return true;
}

void TUsersAdministration::changeEvent(QEvent *event)
{
    TForm::changeEvent(event);
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        && !sbRevealPassword->icon().isNull())
        sbRevealPassword->setIcon(EyeIcon(palette()));
}

void TUsersAdministration::done(int result)
{
    // A row still being edited is posted, as leaving the data page posts it;
    // when it cannot be, the person sees why and the window stays open, with
    // what was typed.
    if (table_ && Table().Active() && Editing(Table()) && !PostRow())
        return;
    TForm::done(result);
}

// A row that another user changed or deleted since it was read is never
// written over: the person is told why, and the row is shown as it now
// stands, so that a change made again starts from it.
bool TUsersAdministration::PostRow()
{
    bool written = false;
    Guarded([&] {
        if (DroppedLastAdministratorChange())
            return;
        try {
            Table().Post();
            written = true;
        } catch (const EDBEngineError &e) {
            if (e.ErrorCode() == TDBErrorCode::RecordChanged
                || e.ErrorCode() == TDBErrorCode::RecordDeleted) {
                Table().Cancel();
                Table().Refresh();
            }
            throw;
        }
    });
    return written;
}

// The last user at level 0 is kept: without him nobody could open this
// window again. A server-secured table is left to its server, which refuses
// this itself, by its own rule of who can log in.
bool TUsersAdministration::RefusedAsLastAdministrator()
{
    if (Table().HasFeature(TTableFeature::PersonalLogins)
        || !TUsersTable(Table()).IsLastAdministrator())
        return false;
    MessageDlg(FmtStr(LoadStr(SAdmLastAdministrator),
                      {Table().FieldByName(UsersField::UserName).AsString()}),
               mtWarning, {mbOK}, 0);
    return true;
}

// Run before anything that writes the row being edited: a new user's insert
// and a new password post it too.
bool TUsersAdministration::DroppedLastAdministratorChange()
{
    if (Table().State() != dsEdit
        || Table().FieldByName(UsersField::Access).AsInteger() == kStrongestAccess
        || !RefusedAsLastAdministrator())
        return false;
    Table().Cancel();
    pcChange(); // the level list shows the row's level again
    return true;
}

void TUsersAdministration::cbIndiceChange()
{
    const int item = cbIndice->currentIndex();
    if (item >= 0 && item < 3)
        Table().SetIndexFieldNames(kIndexes[item]);
}

void TUsersAdministration::sbNewUserClick()
{
    if (DroppedLastAdministratorChange())
        return;
    {
        HeldForm<TNewUser> dialog(uNewUser); // freed on every path, an exception's too
        dialog->Policy = TUsersTable(Table()).PasswordPolicy();
        if (dialog->ShowModal() == mrOk) {
            const std::string userName = dialog->NomeUsuario->text().toStdString();
            try {
                TUsersTable(Table()).AddUser({userName, dialog->NomeReal->text().toStdString(),
                                              dialog->Password1->text().toStdString(), kNoAccess});
                Table().Refresh();
                MessageDlg(LoadStr(SNewUserCreated), mtInformation, {mbOK}, 0);
            } catch (const EDBEngineError &) {
                RecoverFromFailedInsert(userName);
            }
        }
    }
    ApplyEnablingRule();
}

// The engine refused the new row: it is dropped, and the person hears why.
// The name is looked up by "User Name" whatever the list's order.
void TUsersAdministration::RecoverFromFailedInsert(const std::string &userName)
{
    int message = SCannotAddUser;
    try {
        if (!Table().Active())
            Table().Open();
        if (Table().State() == dsInsert)
            Table().Cancel();
        if (TUsersTable(Table()).FindUser(userName))
            message = SUserAlreadyExists;
    } catch (const std::exception &) {
        // The recovery failed in turn: the person hears that the user was not added.
    }
    MessageDlg(LoadStr(message), mtInformation, {mbOK}, 0);
}

void TUsersAdministration::sbDeleteUserClick()
{
    if (RefusedAsLastAdministrator())
        return;
    const std::string userName = Table().FieldByName(UsersField::UserName).AsString();
    if (MessageDlg(FmtStr(LoadStr(SConfirmDeleteUser), {userName}), mtConfirmation, {mbYes, mbNo},
                   0)
        != mrYes)
        return;
    Table().Delete();
    MessageDlg(LoadStr(SUserDeleted), mtInformation, {mbOK}, 0);
    ApplyEnablingRule();
}

void TUsersAdministration::sbExitClick()
{
    close();
}

void TUsersAdministration::sbAccessLevelsClick()
{
    if (FOnShowAcessLevels)
        FOnShowAcessLevels(nullptr);
}

void TUsersAdministration::sbChangeDataClick()
{
    SetActivePage(tbshtUsersData);
    Table().Edit();
    DBEdit1->setFocus();
}

void TUsersAdministration::sbChangeAccessClick()
{
    SetActivePage(tbshtUsersData);
    Table().Edit();
    cbAccessLevels->setFocus();
}

void TUsersAdministration::pcChange()
{
    cbAccessLevels->setCurrentIndex(Table().FieldByName(UsersField::Access).AsInteger());
}

void TUsersAdministration::tbshtUsersDataEnter()
{
    pcChange();
}

void TUsersAdministration::tbshtUsersDataExit()
{
    if (Editing(Table()))
        PostRow();
}

// The focus entering or leaving the data page, between controls of this
// window (a message box opening over it moves the focus out of the window,
// which is no exit).
void TUsersAdministration::FocusChanged(QWidget *old, QWidget *now)
{
    if (!table_ || !old || !now || old->window() != this || now->window() != this)
        return;
    const bool wasIn = Inside(old, tbshtUsersData), isIn = Inside(now, tbshtUsersData);
    if (!wasIn && isIn)
        Guarded([this] { tbshtUsersDataEnter(); });
    else if (wasIn && !isIn)
        Guarded([this] { tbshtUsersDataExit(); });
}

void TUsersAdministration::cbAccessLevelsChange()
{
    const int level = cbAccessLevels->currentIndex();
    // No entry selected: there is no level to write.
    if (level < 0 || Table().FieldByName(UsersField::Access).AsInteger() == level)
        return;
    if (!Editing(Table())) {
        try {
            Table().Edit();
        } catch (...) {
            if (Editing(Table()))
                Table().Cancel();
            throw;
        }
    }
    Table().FieldByName(UsersField::Access).SetAsInteger(level);
}

void TUsersAdministration::btnChangePasswordClick()
{
    if (btnChangePassword->text().toStdString() != LoadStr(SConfirmPasswordCaption)) {
        // A password the directory keeps is not the table's to set: said
        // before anything is typed for it.
        if (TUsersTable(Table()).PasswordIsDirectorys()) {
            MessageDlg(LoadStr(SAdmPasswordIsDirectorys), mtInformation, {mbOK}, 0);
            return;
        }
        // The mask character as on every password edit, given when the edit
        // first shows: a style sheet costs the window's opening otherwise.
        if (edtNovaSenha->styleSheet().isEmpty())
            edtNovaSenha->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
        if (sbRevealPassword->icon().isNull())
            sbRevealPassword->setIcon(EyeIcon(palette()));
        lblNewPassword->show();
        edtNovaSenha->show();
        sbRevealPassword->show();
        cbTemporary->show();
        edtNovaSenha->setFocus();
        btnChangePassword->setText(QString::fromStdString(LoadStr(SConfirmPasswordCaption)));
    } else if (!edtNovaSenha->text().isEmpty()) {
        if (DroppedLastAdministratorChange())
            return; // the new password stays typed, to confirm again
        if (PasswordRefused())
            return;
        TUsersTable(Table()).ChangePassword(edtNovaSenha->text().toStdString(),
                                            cbTemporary->isChecked());
        Table().Refresh();
        EndPasswordChange();
        edtNovaSenha->clear();
        MessageDlg(LoadStr(SPasswordChanged), mtInformation, {mbOK}, 0);
    } else {
        MessageDlg(LoadStr(SInvalidPassword), mtError, {mbOK}, 0);
        edtNovaSenha->setFocus();
    }
}

// The table's policy refuses the new password typed for the current row's
// user: the person hears why, and types another.
bool TUsersAdministration::PasswordRefused()
{
    const TUsersTable users(Table());
    const TPasswordPolicy policy = users.PasswordPolicy();
    const TPasswordProblem problem =
        CheckPassword(policy, edtNovaSenha->text().toStdString(),
                      Table().FieldByName(UsersField::UserName).AsString(),
                      Table().FieldByName(UsersField::RealName).AsString());
    if (problem == TPasswordProblem::None)
        return false;
    MessageDlg(PasswordProblemText(problem, policy), mtWarning, {mbOK}, 0);
    edtNovaSenha->setFocus();
    return true;
}

void TUsersAdministration::EndPasswordChange()
{
    edtNovaSenha->hide();
    lblNewPassword->hide();
    cbTemporary->hide();
    cbTemporary->setChecked(false);
    sbRevealPassword->setChecked(false);
    sbRevealPassword->hide();
    btnChangePassword->setText(QString::fromStdString(LoadStr(SChangePasswordCaption)));
}

void TUsersAdministration::edtNovaSenhaExit()
{
    // The check box belongs to the new password (Backtab reaches it; Enter
    // goes on to the code): reaching it is no leaving.
    if (edtNovaSenha->isHidden() || QApplication::focusWidget() == btnChangePassword
        || QApplication::focusWidget() == cbTemporary)
        return;
    if (MessageDlg(LoadStr(SConfirmCancelPassword), mtConfirmation, {mbYes, mbNo}, 0) == mrYes)
        EndPasswordChange(); // the typed text stays, for the next change
    else
        edtNovaSenha->setFocus();
}

} // namespace gatehold
