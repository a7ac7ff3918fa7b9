// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

#include "Form.h"
#include "PasswordPolicy.h"

#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace gatehold {

// The change-password dialog: the old password, then the new one twice. It
// ends with mrOk only when the old password is the expected one and the two
// new entries are equal, not empty and taken by the policy; the caller then
// reads Password1.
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
    // The table's policy for the new password, and the names it must not
    // be made of; without a policy any new password is taken.
    std::optional<TPasswordPolicy> Policy;
    std::string UserName;
    std::string RealName;

protected:
    void FormActivate() override;
    void OKBtnClick();
    void SenhaAntigaExit();

private:
    bool OldPasswordMatches() const;
    void RefuseOldPassword();
    // Says why the policy refuses `password`, if it does.
    bool RefusedByPolicy(const std::string &password);
};

// The change-password dialog while the component's ChangeUserPassword runs,
// else null.
GATEHOLD_WIDGETS_AUTOTEST_EXPORT extern TMudaPwd *uMudaPwd;

} // namespace gatehold
