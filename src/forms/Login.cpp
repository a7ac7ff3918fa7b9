// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "Login.h"

#include "Gateholdres.h"
#include "ui_Login.h"

namespace gatehold {

TLogin *uLogin = nullptr;

TLogin::TLogin(QWidget *owner) : TForm(owner)
{
    // The widgets setupUi creates are children of the form, so these pointers outlive the local Ui
    // object.
    Ui::TLogin ui;
    ui.setupUi(this);
    lblUserName = ui.lblUserName;
    Usuario = ui.Usuario;
    OKBtn = ui.OKBtn;
    CancelBtn = ui.CancelBtn;
    lblPassword = ui.lblPassword;
    Senha = ui.Senha;
    // Prepare must follow setupUi, as it works on the controls the .ui built.
    Prepare(234, 139);
    SetButtonModalResult(OKBtn, mrOk);
    SetButtonModalResult(CancelBtn, mrCancel);
    // Focus reaching OK, as by Enter from the password edit, ends the showing with mrOk once that
    // event is handled.
    OnEnter(OKBtn, [this] { OKBtnEnter(); });
}

TLogin::~TLogin() = default;

void TLogin::FormActivate()
{
    SetCaption(SLoginCaption);
    SetCaption(lblUserName, SLoginUserName);
    SetCaption(OKBtn, SLoginOk);
    SetCaption(CancelBtn, SLoginCancel);
    SetCaption(lblPassword, SLoginPassword);
    Usuario->setFocus();
    // Typing replaces a name left from the previous try.
    Usuario->selectAll();
}

void TLogin::OKBtnEnter()
{
    SetModalResult(mrOk);
}

} // namespace gatehold
