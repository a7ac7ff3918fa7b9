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

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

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

// Tells him how many days his password has left and offers the change at
// once: true for the change.
bool offerChange(int daysLeft)
{
    const QPointer<QWidget> under = QApplication::activeWindow();
    QMessageBox box(QMessageBox::Question, QString::fromStdString(LoadStr(SMsgConfirm)),
                    QString::fromStdString(
                        FmtStr(LoadStr(SPasswordExpiresSoon), {std::to_string(daysLeft)})),
                    QMessageBox::NoButton, under);
    box.setTextFormat(Qt::PlainText);
    QPushButton *change = box.addButton(QMessageBox::Yes);
    change->setText(QString::fromStdString(LoadStr(SPasswordChangeNow)));
    box.addButton(QMessageBox::No)->setText(QString::fromStdString(LoadStr(SPasswordChangeLater)));
    box.setDefaultButton(change);
    box.exec();
    // Without a window manager nothing else gives the keyboard back.
    if (under && under->isVisible())
        under->activateWindow();
    return box.clickedButton() == change;
}

// Writes `fresh` as his own password, which also makes it no longer
// temporary and starts its age anew; on a server-secured table the server
// does both and gives back a withheld level, which `user` takes.
bool writeOwnPassword(TTable &table, const TUsersTable &users, const std::string &location,
                      const std::string &tableName, TUser &user, std::string &fresh)
{
    try {
        if (TAuthenticator::ServerChecks(table)) {
            ChangeOwnServerPassword(location, tableName, user.UserName, user.Password, fresh);
            table.Refresh();
            if (users.FindUser(user.UserName))
                user.AccessLevel = users.CurrentUser().Access;
        } else {
            table.Transaction([&] {
                table.Edit();
                users.WritePassword(fresh);
                {
                    const TUsersAudit audit(table, AuditEvent::OwnPasswordChanged);
                    table.Post();
                }
                users.SetPasswordTemporary(false);
                users.RecordPasswordSet();
            });
        }
    } catch (const EDatabaseError &) {
        if (table.State() == dsEdit)
            table.Cancel();
        sodium_memzero(fresh.data(), fresh.size());
        MessageDlg(LoadStr(SPasswordNotChanged), mtInformation, {mbOK}, 0);
        return false;
    }
    MessageDlg(LoadStr(SPasswordChanged), mtInformation, {mbOK}, 0);
    user.Password = fresh;
    sodium_memzero(fresh.data(), fresh.size());
    return true;
}

} // namespace

bool ReplaceTemporaryPassword(TTable &table, const std::string &location,
                              const std::string &tableName, TUser &user)
{
    const TUsersTable users(table);
    if (!users.FindUser(user.UserName))
        return true;
    const TPasswordExpiry expiry = users.PasswordExpiry();
    // A server holds a person with a temporary password at the weakest level
    // until his own change, so a stronger one needs no question to it.
    const bool temporary = !expiry.Expired
                           && (!TAuthenticator::ServerChecks(table) || user.AccessLevel == kNoAccess)
                           && users.PasswordIsTemporary();
    if (!expiry.Expired && !temporary) {
        // A login within the warning period stands whatever he answers.
        if (expiry.DaysLeft >= 0 && offerChange(expiry.DaysLeft))
            if (std::optional<std::string> fresh = askNewPassword(users, user)) {
                // The same password again would only start its age anew.
                if (*fresh == user.Password)
                    MessageDlg(LoadStr(SPasswordSameAsCurrent), mtWarning, {mbOK}, 0);
                else
                    writeOwnPassword(table, users, location, tableName, user, *fresh);
            }
        return true;
    }
    MessageDlg(LoadStr(expiry.Expired ? SPasswordExpired : SPasswordIsTemporary), mtInformation,
               {mbOK}, 0);
    std::optional<std::string> fresh;
    for (;;) {
        fresh = askNewPassword(users, user);
        if (!fresh)
            return false;
        // The one he was given is known to whoever gave it; the one that
        // expired would only start its age anew.
        if (*fresh != user.Password)
            break;
        MessageDlg(LoadStr(expiry.Expired ? SPasswordSameAsCurrent : SPasswordSameAsTemporary),
                   mtWarning, {mbOK}, 0);
    }
    return writeOwnPassword(table, users, location, tableName, user, *fresh);
}

} // namespace gatehold
