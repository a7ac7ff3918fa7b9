// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

#include "Form.h"
#include "PasswordPolicy.h"

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace gatehold {

// The new-user dialog: a login name, a full name and a password typed twice.
// Leaving either name edit tests that the user name is not empty. The showing
// ends with mrOk only when the user name is not empty and the two password
// entries are equal, not empty and taken by the policy for the names typed;
// the caller then reads NomeUsuario, NomeReal and Password1 as typed.
class GATEHOLD_WIDGETS_AUTOTEST_EXPORT TNewUser : public TForm {
    Q_OBJECT

public:
    explicit TNewUser(QWidget *owner = nullptr);
    ~TNewUser() override;

    QLabel *lblUserName;
    QLabel *lblPassword;
    QLineEdit *NomeUsuario;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
    QLineEdit *Password1;
    QLabel *lblPasswordAgain;
    QLineEdit *Password2;
    QLabel *lblRealName;
    QLineEdit *NomeReal;

    // The table's policy for the password; without one any is taken.
    std::optional<TPasswordPolicy> Policy;

protected:
    void FormActivate() override;
    void OKBtnClick();
    void NomeUsuarioExit();
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void RefuseUserName();
};

// The new-user dialog while the administration window adds a user, else null.
GATEHOLD_WIDGETS_AUTOTEST_EXPORT extern TNewUser *uNewUser;

} // namespace gatehold
