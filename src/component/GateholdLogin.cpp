// Login, the access check and the own password change: the operations that
// show dialogs.

#include "Gatehold.h"

#include "Application.h"
#include "Chngpwd.h"
#include "DBErrors.h"
#include "Dialogs.h"
#include "Gateholdres.h"
#include "Login.h"
#include "Strings.h"
#include "Table.h"

#include <QLineEdit>

#include <memory>

namespace gatehold {

namespace {

// Holds a dialog in its unit's variable for one call and frees it on every
// way out of the call.
template <class Form>
class HeldDialog {
public:
    explicit HeldDialog(Form *&variable) : variable_(variable), form_(new Form(nullptr))
    {
        variable_ = form_.get();
    }
    ~HeldDialog() { variable_ = nullptr; }
    HeldDialog(const HeldDialog &) = delete;
    HeldDialog &operator=(const HeldDialog &) = delete;

    Form *operator->() const { return form_.get(); }

private:
    Form *&variable_;
    std::unique_ptr<Form> form_;
};

} // namespace

void TGatehold::Loaded()
{
    TComponent::Loaded();
    if (Designing())
        return;
    if (!currentUser_)
        currentUser_ = std::make_unique<TUser>();
    if (autoLogin_)
        DoAutoLogin();
}

void TGatehold::DoAutoLogin()
{
    if (!Login())
        Application->Terminate();
}

TUser &TGatehold::User()
{
    // A component made in code is never loaded: its record is made when first
    // written.
    if (!currentUser_)
        currentUser_ = std::make_unique<TUser>();
    return *currentUser_;
}

const TUser &TGatehold::CurrentUser() const
{
    // Until there is a record (in a form designer, or in code before the
    // first login), the initial values.
    static const TUser nobody;
    return currentUser_ ? *currentUser_ : nobody;
}

bool TGatehold::Login()
{
    OpenTable();
    // Typed names and passwords stay here until they prove right: a failed
    // login must not leave one user's name beside another user's rights.
    TUser attempt = CurrentUser();
    const TUsersTable users(*UsersTable);
    bool success = false;
    {
        HeldDialog<TLogin> dialog(uLogin);
        for (int tries = 1; !success && tries < 4; ++tries) {
            dialog->ShowModal();
            if (dialog->ModalResult() == mrCancel)
                break;
            attempt.UserName = dialog->Usuario->text().toStdString();
            attempt.Password = dialog->Senha->text().toStdString();
            if (users.FindUser(attempt.UserName)) {
                if (!users.PasswordMatches(attempt.Password)) {
                    MessageDlg(LoadStr(SInvalidPassword), mtWarning, {mbOK}, 0);
                } else {
                    const TUserRow row = users.CurrentUser();
                    attempt.UserId = row.UserId;
                    attempt.AccessLevel = row.Access;
                    attempt.RealName = row.RealName;
                    success = true;
                }
            } else {
                MessageDlg(LoadStr(SInvalidUserName), mtWarning, {mbOK}, 0);
            }
        }
    }
    if (success)
        User() = attempt;
    return success;
}

bool TGatehold::AccessLevelOK(int level) const
{
    return CurrentUser().AccessLevel <= level;
}

void TGatehold::ChangeUserPassword()
{
    std::string newPassword;
    {
        HeldDialog<TMudaPwd> dialog(uMudaPwd);
        dialog->OldPassword = CurrentUser().Password;
        if (dialog->ShowModal() == mrOk)
            newPassword = dialog->Password1->text().toStdString();
    }
    if (CompareStr(newPassword, "") == 0)
        return;
    const TUsersTable users(*UsersTable);
    UsersTable->First();
    if (!users.FindUser(CurrentUser().UserName))
        return;
    try {
        UsersTable->Edit();
        users.WritePassword(newPassword);
        UsersTable->Post();
        MessageDlg(LoadStr(SPasswordChanged), mtInformation, {mbOK}, 0);
        User().Password = newPassword;
    } catch (const EDatabaseError &) {
        // The row must not stay half-edited for the next post to pick up.
        if (UsersTable->State() == dsEdit || UsersTable->State() == dsInsert)
            UsersTable->Cancel();
        MessageDlg(LoadStr(SPasswordNotChanged), mtInformation, {mbOK}, 0);
    }
}

} // namespace gatehold
