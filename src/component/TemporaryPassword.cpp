// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "TemporaryPassword_p.h"

#include "AuditTrail.h"
#include "Authenticator.h"
#include "Chngpwd.h"
#include "DBErrors.h"
#include "Dialogs.h"
#include "Gatehold.h"
#include "Gateholdres.h"
#include "ServerSecured.h"
#include "Strings.h"
#include "Table.h"
#include "UsersAudit.h"
#include "UsersTable.h"

#include <QLineEdit>

#include <optional>

#include <sodium.h>

namespace gatehold {

namespace {

// The new password, typed twice and taken by the policy; none when the
// person cancelled.
std::optional<std::string> askNewPassword(const TUsersTable &users, const TUser &user)
{
    HeldForm<TMudaPwd> dialog(uMudaPwd);
    dialog->OldPassword = user.Password;
    dialog->Policy = users.PasswordPolicy();
    dialog->UserName = user.UserName;
    dialog->RealName = user.RealName;
    if (dialog->ShowModal() != mrOk)
        return std::nullopt;
    return dialog->Password1->text().toStdString();
}

} // namespace

bool ReplaceTemporaryPassword(TTable &table, const std::string &location,
                              const std::string &tableName, TUser &user)
{
    // A server holds a person with a temporary password at the weakest level
    // until his own change, so a stronger one needs no question to it.
    if (TAuthenticator::ServerChecks(table) && user.AccessLevel != kNoAccess)
        return true;
    const TUsersTable users(table);
    if (!users.FindUser(user.UserName) || !users.PasswordIsTemporary())
        return true;
    MessageDlg(LoadStr(SPasswordIsTemporary), mtInformation, {mbOK}, 0);
    std::optional<std::string> fresh;
    for (;;) {
        fresh = askNewPassword(users, user);
        if (!fresh)
            return false;
        // The one he was given is known to whoever gave it.
        if (*fresh != user.Password)
            break;
        MessageDlg(LoadStr(SPasswordSameAsTemporary), mtWarning, {mbOK}, 0);
    }
    try {
        if (TAuthenticator::ServerChecks(table)) {
            // The server gives his level back once the password is his own.
            ChangeOwnServerPassword(location, tableName, user.UserName, user.Password, *fresh);
            table.Refresh();
            if (users.FindUser(user.UserName))
                user.AccessLevel = users.CurrentUser().Access;
        } else {
            table.Transaction([&] {
                table.Edit();
                users.WritePassword(*fresh);
                {
                    const TUsersAudit audit(table, AuditEvent::OwnPasswordChanged);
                    table.Post();
                }
                users.SetPasswordTemporary(false);
            });
        }
    } catch (const EDatabaseError &) {
        if (table.State() == dsEdit)
            table.Cancel();
        sodium_memzero(fresh->data(), fresh->size());
        MessageDlg(LoadStr(SPasswordNotChanged), mtInformation, {mbOK}, 0);
        return false;
    }
    MessageDlg(LoadStr(SPasswordChanged), mtInformation, {mbOK}, 0);
    user.Password = *fresh;
    sodium_memzero(fresh->data(), fresh->size());
    return true;
}

} // namespace gatehold
