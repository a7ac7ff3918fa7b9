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
#include "OpeningAhead_p.h"
#include "ServerSecured.h"
#include "ServerUri.h"
#include "TableFeatures.h"
#include "TemporaryPassword_p.h"
#include "Usersadm.h"
#include "Strings.h"
#include "Table.h"
#include "UsersTable.h"

#include <QLineEdit>
#include <QPushButton>

#include <sodium.h>

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace gatehold {

namespace {

TLoginAttempt attemptLogin(const TAuthenticator &authenticator, const TTable &table,
                           const std::string &location, const std::string &userName,
                           const std::string &password)
{
    try {
        return authenticator.Attempt(userName, password);
    } catch (const EDBEngineError &e) {
        // A table that its server checks opens at each attempt: one that
        // cannot be reached says so with the component's own text, as
        // opening does. A server that refused the connection after the
        // password is left to the dialog, which says why.
        if (table.Active() || e.ErrorCode() == TDBErrorCode::ConnectionRefused)
            throw;
        std::throw_with_nested(EGateholdError(FmtStr(
            LoadStr(SCannotOpenTable), {table.TableName(), LocationDisplayName(location)})));
    }
}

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

bool TGatehold::LoginWithDialog()
{
    // Where the table's programs check passwords, it opens before the
    // dialog; where its server checks each person, it opens at each attempt,
    // as the person (OpenTable leaves it closed then).
    //
    // The table password's Argon2id check takes tens of milliseconds (and
    // its memory): it runs while the dialog shows, and the table opens once
    // it is done. A table that cannot open for another reason still fails
    // before any dialog, and one that opens without a password has nothing
    // to wait for.
    std::unique_ptr<TOpeningAhead> ahead = std::move(d->opening);
    if (!ahead && !Designing() && !d->UsersTable->Active() && !d->tablePassword.Value().Empty()
        && !d->tableName.empty() && !d->UsersDatabase->Directory().empty())
        ahead = std::make_unique<TOpeningAhead>(d->UsersDatabase->Directory(), d->tableName,
                                                d->UsersTable->FieldDefs(),
                                                [this] { OpenUsersTable(); });
    if (!ahead || !ahead->Pending())
        OpenUsersTable();
    // Typed names and passwords stay here until they prove right: a failed
    // login must not leave one user's name beside another user's rights.
    TUser attempt = CurrentUser();
    const TAuthenticator authenticator(*d->UsersTable);
    bool success = false;
    {
        HeldForm<TLogin> dialog(uLogin);
        if (ahead)
            ahead->StartAfterFirstPaint(uLogin);
        for (int tries = 1; !success && tries < 4; ++tries) {
            dialog->ShowModal();
            // OK may come before the check ends: the login waits for it. A
            // failure to open closed the dialog, and is raised here.
            if (ahead)
                ahead->Finish();
            if (dialog->ModalResult() == mrCancel)
                break;
            attempt.UserName = dialog->Usuario->text().toStdString();
            attempt.Password = dialog->Senha->text().toStdString();
            TLoginAttempt result;
            try {
                result = attemptLogin(authenticator, *d->UsersTable, d->UsersDatabase->Directory(),
                                      attempt.UserName, attempt.Password);
            } catch (const EDBEngineError &e) {
                // Too many connections, a person disabled, no such database:
                // the server's reason, never a wrong password. The person
                // may try again, once a connection is free.
                if (e.ErrorCode() != TDBErrorCode::ConnectionRefused)
                    throw;
                MessageDlg(LoadStr(SDBConnectionRefused) + "\n\n" + e.Message(), mtError, {mbOK},
                           0);
                continue;
            }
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
    // A temporary or expired password is replaced before anything else, or
    // there is no login; one about to expire is offered a change.
    if (success)
        success = ReplaceTemporaryPassword(*d->UsersTable, d->UsersDatabase->Directory(),
                                           d->tableName, attempt);
    if (success)
        Admit(attempt, false);
    return success;
}

bool TGatehold::SignOnWithTicket()
{
    OpenUsersTable();
    std::string why;
    TLoginAttempt result;
    try {
        result = TAuthenticator(*d->UsersTable).SignOn(&why);
    } catch (const EDBEngineError &e) {
        // Too many connections, a role that may not log in: the server's
        // reason, which the dialog would meet too.
        if (e.ErrorCode() != TDBErrorCode::ConnectionRefused)
            throw;
        why = e.Message();
    }
    if (result.Outcome != TLoginOutcome::LoggedIn) {
        if (d->signOn == SignOnMode::TicketOnly)
            throw EKindOfGateholdError(Error::SignOnRefused,
                                       FmtStr(LoadStr(SSignOnRefused), {why}));
        return false;
    }
    // The server checked who he is; it keeps what is his (a temporary
    // password, one past its age, withholds his level there), and he has no
    // password here to replace one with.
    TUser user;
    user.UserName = result.User.UserName;
    user.RealName = result.User.RealName;
    user.UserId = result.User.UserId;
    user.AccessLevel = result.User.Access;
    Admit(user, true);
    return true;
}

void TGatehold::Admit(const TUser &user, bool signedOn)
{
    User() = user;
    d->loggedIn = true;
    d->loggedOut = false;
    d->signedOn = signedOn;
    emit loggedIn();
    emit currentUserChanged();
}

void TGatehold::Logout()
{
    if (!d->loggedIn)
        return;
    // His password leaves no copy behind in the string's buffer.
    TUser &user = User();
    std::fill(user.Password.begin(), user.Password.end(), '\0');
    user = TUser();
    d->loggedIn = false;
    d->loggedOut = true;
    emit loggedOut();
    emit currentUserChanged();
}

bool TGatehold::IsLoggedIn() const noexcept
{
    return d->loggedIn;
}

bool TGatehold::AccessLevelOK(int level) const
{
    return !d->loggedOut && CurrentUser().AccessLevel <= level;
}

bool TGatehold::ChangeOwnPassword()
{
    if (d->opening)
        OpenUsersTable(); // a setter left it to open at first use
    // A password the directory keeps is changed there: one set here would be
    // one the server never asks for.
    if (d->loggedIn && TAuthenticator::ServerChecks(*d->UsersTable) && d->UsersTable->Active()) {
        const TUsersTable users(*d->UsersTable);
        if (d->signedOn
            || (users.FindUser(CurrentUser().UserName) && users.PasswordIsDirectorys())) {
            MessageDlg(LoadStr(SPasswordIsDirectorys), mtInformation, {mbOK}, 0);
            return false;
        }
    }
    std::string newPassword;
    std::optional<TPasswordPolicy> policy;
    {
        HeldForm<TMudaPwd> dialog(uMudaPwd);
        dialog->OldPassword = CurrentUser().Password;
        // A closed table fails below, once the dialog is gone, as before.
        if (d->UsersTable->Active())
            policy = TUsersTable(*d->UsersTable).PasswordPolicy();
        dialog->Policy = policy;
        dialog->UserName = CurrentUser().UserName;
        dialog->RealName = CurrentUser().RealName;
        if (dialog->ShowModal() == mrOk)
            newPassword = dialog->Password1->text().toStdString();
    }
    if (CompareStr(newPassword, "") == 0)
        return false;
    // Where passwords expire, the same one again would only start its age
    // anew.
    if (policy && policy->MaxAgeDays > 0 && newPassword == CurrentUser().Password) {
        MessageDlg(LoadStr(SPasswordSameAsCurrent), mtWarning, {mbOK}, 0);
        return false;
    }
    if (TAuthenticator::ServerChecks(*d->UsersTable)) {
        // The server takes the old password again, on a session of its own,
        // before it takes the new one's verifier.
        try {
            ChangeOwnServerPassword(d->UsersDatabase->Directory(), d->tableName,
                                    CurrentUser().UserName,
                                    CurrentUser().Password, newPassword);
        } catch (const EDatabaseError &) {
            MessageDlg(LoadStr(SPasswordNotChanged), mtInformation, {mbOK}, 0);
            return false;
        }
        MessageDlg(LoadStr(SPasswordChanged), mtInformation, {mbOK}, 0);
        User().Password = newPassword;
        emit passwordChanged();
        return true;
    }
    const TUsersTable users(*d->UsersTable);
    d->UsersTable->First();
    if (!users.FindUser(CurrentUser().UserName))
        return false;
    try {
        d->UsersTable->Edit();
        users.WritePassword(newPassword);
        {
            const TUsersAudit audit(*d->UsersTable, AuditEvent::OwnPasswordChanged);
            d->UsersTable->Post();
        }
        users.SetPasswordTemporary(false); // his own now
        users.RecordPasswordSet();
        MessageDlg(LoadStr(SPasswordChanged), mtInformation, {mbOK}, 0);
        User().Password = newPassword;
    } catch (const EDatabaseError &) {
        // The row must not stay half-edited for the next post to pick up.
        if (d->UsersTable->State() == dsEdit || d->UsersTable->State() == dsInsert)
            d->UsersTable->Cancel();
        MessageDlg(LoadStr(SPasswordNotChanged), mtInformation, {mbOK}, 0);
        return false;
    }
    emit passwordChanged();
    return true;
}

void TGatehold::ShowUsersAdm()
{
    // The window works on the table as it is; opening it is Login's or
    // OpenTable's, and a closed one would only fail half-way through. One
    // that a setter left to open at first use opens now.
    if (d->opening)
        OpenUsersTable();
    if (!d->UsersTable->Active())
        throw EKindOfGateholdError(Error::TableNotOpen, "The users table of " + Name()
                             + " is not open: call OpenTable or Login first");
    d->storedPasswordBefore = StoredPasswordOfCurrentUser();
    // The new passwords typed in the window leave no copy here, however it ends.
    struct Wiped {
        std::vector<std::pair<int, std::string>> &typed;
        ~Wiped()
        {
            for (auto &[id, password] : typed)
                sodium_memzero(password.data(), password.size());
            typed.clear();
        }
    } wiped{d->passwordsTyped};
    {
        HeldForm<TUsersAdministration> window(UsersAdministration);
        WatchPasswordsTyped(*window.operator->());
        window->Call(d->onShowAcessLevels, *d->UsersTable);
    }
    FollowCurrentUser();
}

// The stored form of the logged-in user's password, or "" (nobody logged
// in, a table its server checks, a row not found): compared after the
// administration window, to learn whether an administrator changed it.
std::string TGatehold::StoredPasswordOfCurrentUser()
{
    TTable &table = *d->UsersTable;
    if (!d->loggedIn || !table.Active() || TAuthenticator::ServerChecks(table)
        || !FindCurrentUsersRow())
        return {};
    return table.FieldByName(UsersField::Password).AsString();
}

// His row, by his name (one key search) unless he was renamed or deleted:
// then row by row, by the UserId that a rename keeps.
bool TGatehold::FindCurrentUsersRow()
{
    TTable &table = *d->UsersTable;
    const TUsersTable users(table);
    const auto his = [&] {
        return table.FieldByName(UsersField::UserId).AsInteger() == CurrentUser().UserId;
    };
    if (users.FindUser(CurrentUser().UserName) && his())
        return true;
    for (table.First(); !table.Eof(); table.Next())
        if (his())
            return true;
    return false;
}

// An administrator may have renamed the person at the keyboard, changed his
// level or deleted him: the application must not go on granting what the
// table no longer does. His row is found by UserId, which a rename keeps.
void TGatehold::FollowCurrentUser()
{
    TTable &table = *d->UsersTable;
    if (!d->loggedIn || !table.Active() || TAuthenticator::ServerChecks(table))
        return;
    const TUsersTable users(table);
    if (!FindCurrentUsersRow()) {
        Logout();
        return;
    }
    const std::optional<TUserRow> row = users.CurrentUser();
    FollowPasswordChange();
    TUser &user = User();
    if (row->UserName == user.UserName && row->RealName == user.RealName
        && row->Access == user.AccessLevel)
        return;
    user.UserName = row->UserName;
    user.RealName = row->RealName;
    user.AccessLevel = row->Access;
    emit currentUserChanged();
}

} // namespace gatehold

namespace gatehold {

// The new passwords confirmed in the window, each with the UserId of the row
// it was typed for: the one that the logged-in user's new stored form
// verifies is his from then on, so that his own change asks for it.
void TGatehold::WatchPasswordsTyped(TUsersAdministration &window)
{
    QObject::connect(window.btnChangePassword, &QPushButton::pressed, &window, [this, &window] {
        TTable &table = *d->UsersTable;
        if (window.edtNovaSenha->isVisible() && !window.edtNovaSenha->text().isEmpty()
            && table.Active())
            d->passwordsTyped.emplace_back(table.FieldByName(UsersField::UserId).AsInteger(),
                                           window.edtNovaSenha->text().toStdString());
    });
}

// On his row: an administrator who wrote a new stored password for the
// logged-in user changed his password.
void TGatehold::FollowPasswordChange()
{
    if (d->storedPasswordBefore.empty())
        return;
    const TUsersTable users(*d->UsersTable);
    if (d->UsersTable->FieldByName(UsersField::Password).AsString() == d->storedPasswordBefore)
        return;
    for (auto it = d->passwordsTyped.rbegin(); it != d->passwordsTyped.rend(); ++it)
        if (it->first == CurrentUser().UserId && users.PasswordMatches(it->second)) {
            User().Password = it->second;
            break;
        }
    emit passwordChanged();
}

} // namespace gatehold

