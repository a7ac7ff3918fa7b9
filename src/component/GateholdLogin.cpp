// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// Login, the access check, the own password change and the administration
// window: the operations that show dialogs.

#include "Gatehold.h"
#include "Gatehold_p.h"

#include "Application.h"
#include "AuditTrail.h"
#include "UsersAudit.h"
#include "Authenticator.h"
#include "Chngpwd.h"
#include "Database.h"
#include "DBErrors.h"
#include "Dialogs.h"
#include "Gateholdres.h"
#include "Login.h"
#include "PasswordCheckAhead_p.h"
#include "ServerSecured.h"
#include "ServerUri.h"
#include "Usersadm.h"
#include "Strings.h"
#include "Table.h"
#include "UsersTable.h"

#include <QEvent>
#include <QLineEdit>

#include <exception>
#include <functional>
#include <memory>

namespace gatehold {

namespace {

// Runs `then` from the event loop once `window` has painted for the first
// time; it is the window's child, and goes with it.
class AfterFirstPaint : public QObject {
public:
    AfterFirstPaint(QWidget *window, std::function<void()> then)
        : QObject(window), then_(std::move(then))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // Queued, so the paint of the whole window is done first.
            QMetaObject::invokeMethod(this, std::move(then_), Qt::QueuedConnection);
        }
        return false;
    }

private:
    std::function<void()> then_;
};

} // namespace

void TGatehold::Loaded()
{
    TComponent::Loaded();
    if (Designing())
        return;
    if (!d->currentUser)
        d->currentUser = std::make_unique<TUser>();
    if (d->autoLogin)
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
    if (!d->currentUser)
        d->currentUser = std::make_unique<TUser>();
    return *d->currentUser;
}

const TUser &TGatehold::CurrentUser() const
{
    // Until there is a record (in a form designer, or in code before the
    // first login), the initial values.
    static const TUser nobody;
    return d->currentUser ? *d->currentUser : nobody;
}

TLoginAttempt TGatehold::LoginToServer(const std::string &userName, const std::string &password)
{
    TLoginAttempt result;
    result.Outcome = TLoginOutcome::InvalidPassword;
    CloseTable();
    SetUsersPath(ServerUriWithLogin(d->tableDir, userName, password));
    try {
        d->UsersTable->SetTableName(d->tableName);
        d->UsersTable->SetDatabaseName(d->UsersDatabase->DatabaseName());
        d->UsersTable->Open();
        // The server let him in; he is one of the table's people only when
        // the table lists him (a superuser, say, is not).
        const TUsersTable users(*d->UsersTable);
        if (users.FindUser(userName)) {
            result.Outcome = TLoginOutcome::LoggedIn;
            result.User = users.CurrentUser();
        }
    } catch (const EDBEngineError &e) {
        if (e.ErrorCode() != TDBErrorCode::LoginRefused) {
            SetUsersPath(d->tableDir);
            std::throw_with_nested(EGateholdError(
                FmtStr(LoadStr(SCannotOpenTable), {d->tableName, LocationDisplayName(d->tableDir)})));
        }
    }
    if (result.Outcome != TLoginOutcome::LoggedIn) {
        // No password stays behind a refused login.
        CloseTable();
        SetUsersPath(d->tableDir);
    }
    return result;
}

bool TGatehold::Login()
{
    const bool secured = ServerSecured();
    // On a server-secured table the table opens at the login; OpenTable
    // still refuses a URI under UseAppDir.
    const bool opensHere = !secured || d->useAppDir;
    // The table password's Argon2id check takes tens of milliseconds (and
    // its memory): it runs on a worker while the dialog shows, and the table
    // opens once it is done. A table that cannot open for another reason
    // still fails before any dialog. Only a file table's check runs ahead: a
    // server's table opens on the server, and a table that opens without a
    // password has nothing to wait for.
    std::unique_ptr<TPasswordCheckAhead> checkAhead;
    if (opensHere && !Designing() && !d->UsersTable->Active() && !d->tablePassword.Value().Empty()
        && !d->tableName.empty() && !IsServerLocation(d->tableDir)
        && !d->UsersDatabase->Directory().empty())
        checkAhead = TPasswordCheckAhead::Prepare(d->UsersDatabase->Directory(), d->tableName);
    if (opensHere && !checkAhead)
        OpenTable();
    // What opening the table raised while the dialog showed; the dialog
    // closes at once and Login raises it, as it would have before.
    std::exception_ptr openFailed;
    // Typed names and passwords stay here until they prove right: a failed
    // login must not leave one user's name beside another user's rights.
    TUser attempt = CurrentUser();
    const TAuthenticator authenticator(*d->UsersTable);
    bool success = false;
    {
        HeldForm<TLogin> dialog(uLogin);
        // Argon2id's memory is faulted in as it is allocated, which stalls
        // this thread's own mappings (fonts, the first paint): the check
        // starts once the dialog is on screen and ready for typing.
        if (checkAhead)
            new AfterFirstPaint(uLogin, [this, &checkAhead, &openFailed, form = uLogin] {
                if (!checkAhead)
                    return; // the dialog closed before it painted
                checkAhead->Start([this, &openFailed, form] {
                    try {
                        OpenTable();
                    } catch (...) {
                        openFailed = std::current_exception();
                        form->SetModalResult(mrCancel);
                    }
                });
            });
        for (int tries = 1; !success && tries < 4; ++tries) {
            dialog->ShowModal();
            if (checkAhead) {
                // OK may come before the check ends: the login waits for it
                // (or checks here, when it never started).
                checkAhead.reset();
                if (openFailed)
                    std::rethrow_exception(openFailed);
                OpenTable();
            }
            if (dialog->ModalResult() == mrCancel)
                break;
            attempt.UserName = dialog->Usuario->text().toStdString();
            attempt.Password = dialog->Senha->text().toStdString();
            // The server does not say whether the name or the password was
            // wrong, and a server-secured table's login does not either.
            const TLoginAttempt result =
                secured ? LoginToServer(attempt.UserName, attempt.Password)
                        : authenticator.Attempt(attempt.UserName, attempt.Password);
            switch (result.Outcome) {
            case TLoginOutcome::LockedOut:
                MessageDlg(FmtStr(LoadStr(SUserLockedOut), {std::to_string(result.MinutesLeft)}),
                           mtWarning, {mbOK}, 0);
                break;
            case TLoginOutcome::InvalidUserName:
                MessageDlg(LoadStr(SInvalidUserName), mtWarning, {mbOK}, 0);
                break;
            case TLoginOutcome::InvalidPassword:
                MessageDlg(LoadStr(SInvalidPassword), mtWarning, {mbOK}, 0);
                break;
            case TLoginOutcome::LoggedIn:
                attempt.UserId = result.User.UserId;
                attempt.AccessLevel = result.User.Access;
                attempt.RealName = result.User.RealName;
                success = true;
                break;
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
        HeldForm<TMudaPwd> dialog(uMudaPwd);
        dialog->OldPassword = CurrentUser().Password;
        if (dialog->ShowModal() == mrOk)
            newPassword = dialog->Password1->text().toStdString();
    }
    if (CompareStr(newPassword, "") == 0)
        return;
    if (ServerSecured()) {
        // The server takes the old password again, on a session of its own,
        // before it takes the new one's verifier.
        try {
            ChangeOwnServerPassword(d->tableDir, d->tableName, CurrentUser().UserName,
                                    CurrentUser().Password, newPassword);
        } catch (const EDatabaseError &) {
            MessageDlg(LoadStr(SPasswordNotChanged), mtInformation, {mbOK}, 0);
            return;
        }
        MessageDlg(LoadStr(SPasswordChanged), mtInformation, {mbOK}, 0);
        User().Password = newPassword;
        return;
    }
    const TUsersTable users(*d->UsersTable);
    d->UsersTable->First();
    if (!users.FindUser(CurrentUser().UserName))
        return;
    try {
        d->UsersTable->Edit();
        users.WritePassword(newPassword);
        {
            const TUsersAudit audit(*d->UsersTable, AuditEvent::OwnPasswordChanged);
            d->UsersTable->Post();
        }
        MessageDlg(LoadStr(SPasswordChanged), mtInformation, {mbOK}, 0);
        User().Password = newPassword;
    } catch (const EDatabaseError &) {
        // The row must not stay half-edited for the next post to pick up.
        if (d->UsersTable->State() == dsEdit || d->UsersTable->State() == dsInsert)
            d->UsersTable->Cancel();
        MessageDlg(LoadStr(SPasswordNotChanged), mtInformation, {mbOK}, 0);
    }
}

void TGatehold::UsersAdm()
{
    // The window works on the table as it is; opening it is Login's or
    // OpenTable's, and a closed one would only fail half-way through.
    if (!d->UsersTable->Active())
        throw EGateholdError("The users table of " + Name()
                             + " is not open: call OpenTable or Login first");
    HeldForm<TUsersAdministration> window(UsersAdministration);
    window->Call(d->onShowAcessLevels, *d->UsersTable);
}

} // namespace gatehold
