// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

#include "Form.h"

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace gatehold {

// The change-password dialog: the old password, then the new one twice. It
// ends with mrOk only when the old password is the expected one and the two
// new entries are equal and not empty; the caller then reads Password1.
class GATEHOLD_WIDGETS_AUTOTEST_EXPORT TMudaPwd : public TForm {
    Q_OBJECT

public:
    explicit TMudaPwd(QWidget *owner = nullptr);
    ~TMudaPwd() override;

    QLabel *lblOldPassword;
    QLabel *lblNewPassword;
    QLineEdit *SenhaAntiga;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
    QLineEdit *Password1;
    QLabel *lblPasswordAgain;
    QLineEdit *Password2;

    // The password that SenhaAntiga must match; set before showing.
    std::string OldPassword;

protected:
    void FormActivate() override;
    void OKBtnClick();
    void SenhaAntigaExit();

private:
    bool OldPasswordMatches() const;
    void RefuseOldPassword();
};

// The change-password dialog while the component's ChangeUserPassword runs,
// else null.
GATEHOLD_WIDGETS_AUTOTEST_EXPORT extern TMudaPwd *uMudaPwd;

} // namespace gatehold
