// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "Chngpwd.h"

#include "Gateholdres.h"
#include "Strings.h"
#include "ui_Chngpwd.h"

#include <QApplication>

#include <sodium.h>

namespace gatehold {

TMudaPwd *uMudaPwd = nullptr;

TMudaPwd::TMudaPwd(QWidget *owner) : TForm(owner)
{
    Ui::TMudaPwd ui;
    ui.setupUi(this);
    lblOldPassword = ui.lblOldPassword;
    lblNewPassword = ui.lblNewPassword;
    SenhaAntiga = ui.SenhaAntiga;
    OKBtn = ui.OKBtn;
    CancelBtn = ui.CancelBtn;
    Password1 = ui.Password1;
    lblPasswordAgain = ui.lblPasswordAgain;
    Password2 = ui.Password2;
    Prepare(246, 184);
    SetButtonModalResult(CancelBtn, mrCancel);
    OnClick(OKBtn, [this] { OKBtnClick(); });
    OnExit(SenhaAntiga, [this] { SenhaAntigaExit(); });
}

TMudaPwd::~TMudaPwd()
{
    sodium_memzero(OldPassword.data(), OldPassword.size());
}

void TMudaPwd::FormActivate()
{
    SetCaption(SChngPwdCaption);
    SetCaption(lblOldPassword, SChngPwdOldPassword);
    SetCaption(lblNewPassword, SChngPwdNewPassword);
    SetCaption(lblPasswordAgain, SChngPwdPasswordAgain);
    SetCaption(OKBtn, SChngPwdOk);
    SetCaption(CancelBtn, SChngPwdCancel);
}

bool TMudaPwd::OldPasswordMatches() const
{
    return CompareStr(OldPassword, SenhaAntiga->text().toStdString()) == 0;
}

void TMudaPwd::RefuseOldPassword()
{
    MessageDlg(LoadStr(SInvalidPassword), mtWarning, {mbOK}, 0);
    SenhaAntiga->setFocus();
    // A mouse press on OK that moved the focus here may have lost its release
    // to the message box; the button must not stay down.
    OKBtn->setDown(false);
}

void TMudaPwd::SenhaAntigaExit()
{
    // Cancel must always work, whatever was typed.
    if (QApplication::focusWidget() == CancelBtn)
        return;
    if (!OldPasswordMatches())
        RefuseOldPassword();
}

void TMudaPwd::OKBtnClick()
{
    // A click whose focus move the old-password test refused has been
    // answered already: one warning per click.
    if (QApplication::focusWidget() != OKBtn)
        return;
    // Leaving the old-password edit tests it, but the focus can reach OK by
    // way of Cancel without leaving it any other way; OK must not pass a
    // wrong old password.
    if (!OldPasswordMatches()) {
        RefuseOldPassword();
        return;
    }
    const QString first = Password1->text();
    if (CompareStr(first.toStdString(), Password2->text().toStdString()) != 0)
        MessageDlg(LoadStr(SPasswordsDiffer), mtWarning, {mbOK}, 0);
    else if (first.isEmpty())
        MessageDlg(LoadStr(SInvalidPassword), mtWarning, {mbOK}, 0);
    else if (!RefusedByPolicy(first.toStdString()))
        SetModalResult(mrOk);
}

bool TMudaPwd::RefusedByPolicy(const std::string &password)
{
    if (!Policy)
        return false;
    const TPasswordProblem problem = CheckPassword(*Policy, password, UserName, RealName);
    if (problem == TPasswordProblem::None)
        return false;
    MessageDlg(PasswordProblemText(problem, *Policy), mtWarning, {mbOK}, 0);
    // Both new entries are typed again: the second would only repeat the first.
    Password1->clear();
    Password2->clear();
    Password1->setFocus();
    OKBtn->setDown(false);
    return true;
}

} // namespace gatehold
