// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "Newuser.h"

#include "Gateholdres.h"
#include "Strings.h"
#include "ui_Newuser.h"

#include <QApplication>

namespace gatehold {

TNewUser *uNewUser = nullptr;

TNewUser::TNewUser(QWidget *owner) : TForm(owner)
{
    Ui::TNewUser ui;
    ui.setupUi(this);
    lblUserName = ui.lblUserName;
    lblPassword = ui.lblPassword;
    NomeUsuario = ui.NomeUsuario;
    OKBtn = ui.OKBtn;
    CancelBtn = ui.CancelBtn;
    Password1 = ui.Password1;
    lblPasswordAgain = ui.lblPasswordAgain;
    Password2 = ui.Password2;
    lblRealName = ui.lblRealName;
    NomeReal = ui.NomeReal;
    Prepare(238, 228);
    SetButtonModalResult(CancelBtn, mrCancel);
    OnClick(OKBtn, [this] { OKBtnClick(); });
    OnExit(NomeUsuario, [this] { NomeUsuarioExit(); });
    OnExit(NomeReal, [this] { NomeUsuarioExit(); });
}

TNewUser::~TNewUser() = default;

void TNewUser::FormActivate()
{
    SetCaption(SNewUserCaption);
    SetCaption(lblUserName, SNewUserUserName);
    SetCaption(lblPassword, SNewUserPassword);
    SetCaption(lblPasswordAgain, SNewUserPasswordAgain);
    SetCaption(lblRealName, SNewUserRealName);
    SetCaption(OKBtn, SNewUserOk);
    SetCaption(CancelBtn, SNewUserCancel);
}

void TNewUser::RefuseUserName()
{
    MessageDlg(LoadStr(SInvalidUserName), mtWarning, {mbOK}, 0);
    NomeUsuario->setFocus();
}

void TNewUser::NomeUsuarioExit()
{
    // Cancel must always work, whatever was typed.
    if (QApplication::focusWidget() == CancelBtn)
        return;
    if (NomeUsuario->text().isEmpty())
        RefuseUserName();
}

void TNewUser::OKBtnClick()
{
    // Leaving a name edit tests the user name, but the focus can reach OK by
    // way of Cancel without leaving one any other way; OK must not pass an
    // empty user name.
    if (NomeUsuario->text().isEmpty()) {
        RefuseUserName();
        return;
    }
    // Compared as typed, code unit by code unit.
    const QString first = Password1->text();
    if (first != Password2->text()) {
        MessageDlg(LoadStr(SPasswordsDiffer), mtWarning, {mbOK}, 0);
        return;
    }
    if (first.isEmpty()) {
        MessageDlg(LoadStr(SInvalidPassword), mtWarning, {mbOK}, 0);
        return;
    }
    if (Policy) {
        const TPasswordProblem problem =
            CheckPassword(*Policy, first.toStdString(), NomeUsuario->text().toStdString(),
                          NomeReal->text().toStdString());
        if (problem != TPasswordProblem::None) {
            MessageDlg(PasswordProblemText(problem, *Policy), mtWarning, {mbOK}, 0);
            // Both entries are typed again: the second would only repeat the first.
            Password1->clear();
            Password2->clear();
            Password1->setFocus();
            OKBtn->setDown(false);
            return;
        }
    }
    SetModalResult(mrOk);
}

bool TNewUser::eventFilter(QObject *watched, QEvent *event)
{
    // A press on OK gives it the focus before the press arrives (where the
    // style lets a click give focus). When the user-name test refused that
    // move, its warning has answered the press: OK must not go down, as the
    // release may have gone to the message box, nor be clicked by the release.
    if (watched == OKBtn && event->type() == QEvent::MouseButtonPress
        && (OKBtn->focusPolicy() & Qt::ClickFocus) && focusWidget() != OKBtn)
        return true;
    return TForm::eventFilter(watched, event);
}

} // namespace gatehold
