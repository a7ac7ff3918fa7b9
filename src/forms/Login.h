// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

#include "Form.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace gatehold {

// The login dialog: a user name and a password. It checks nothing; the
// component decides after each showing. Enter moves on, and the showing ends
// with mrOk the moment the focus reaches OK: name, Enter, password, Enter.
class GATEHOLD_WIDGETS_AUTOTEST_EXPORT TLogin : public TForm {
    Q_OBJECT

public:
    explicit TLogin(QWidget *owner = nullptr);
    ~TLogin() override;

    QLabel *lblUserName;
    QLineEdit *Usuario;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
    QLabel *lblPassword;
    QLineEdit *Senha;

protected:
    void FormActivate() override;
    void OKBtnEnter();
};

// The login dialog while the component's Login runs, else null.
GATEHOLD_WIDGETS_AUTOTEST_EXPORT extern TLogin *uLogin;

} // namespace gatehold
