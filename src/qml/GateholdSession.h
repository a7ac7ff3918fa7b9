// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

/// \file
/// The QML session: a login without a widget, run off the GUI thread.

#include "gatehold_qml_export.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <string>

namespace gatehold {

struct TUserRow;

/// \brief A person's session on a users table, for QML (`import Gatehold`,
/// type `Session`).
///
/// The table is chosen as TGatehold chooses it: #tableDir (a directory, or a
/// PostgreSQL server's URI), #tableName and #tablePassword; every kind of
/// table that the core library opens logs in the way it needs (a table
/// file, a shared-login or a server-secured table on a server).
///
/// login() and changePassword() return at once: the table's opening and the
/// password's check (Argon2id, or the server's) run on a worker thread that
/// every session of the process shares, and loginFinished() and
/// passwordChangeFinished() tell the outcome, with a text in the person's
/// language when it failed. While one runs, #busy is true and another call
/// is refused. The thread ends with the application object; a session left
/// over from it refuses login() and changePassword() from then on. The database layer is used from that thread alone, so a
/// program that uses a Session should not use TGatehold or the data layer
/// on its own thread at the same time.
///
/// \code{.qml}
/// import Gatehold
///
/// Session {
///     id: session
///     tableDir: "/srv/app/data"; tableName: "users.db"; tablePassword: secret
///     onLoginFinished: (ok, message) => ok ? main.show() : status.text = message
/// }
/// \endcode
class GATEHOLD_QML_EXPORT GateholdSession : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Session)
    /// The directory of the users table, or a PostgreSQL server's URI.
    Q_PROPERTY(QString tableDir READ tableDir WRITE setTableDir NOTIFY tableDirChanged)
    /// The users table's name in #tableDir.
    Q_PROPERTY(QString tableName READ tableName WRITE setTableName NOTIFY tableNameChanged)
    /// The table password; empty for a table without one (a server's table).
    Q_PROPERTY(QString tablePassword READ tablePassword WRITE setTablePassword
                NOTIFY tablePasswordChanged)
    /// Whether a login or a password change is running.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    /// Whether a login succeeded and no logout() has ended it since.
    Q_PROPERTY(bool loggedIn READ loggedIn NOTIFY currentUserChanged)
    /// The last login's password was right but given by someone else (an
    /// administrator's temporary one) or past the table's maximum age: the
    /// login holds only once changePassword() has replaced it, and
    /// loginFinished() then says so.
    Q_PROPERTY(bool passwordChangeRequired READ passwordChangeRequired
                NOTIFY passwordChangeRequiredChanged)
    /// Days left before the logged-in user's password passes the table's
    /// maximum age, when the login fell within the policy's warning period
    /// (1 in its last day): the form tells him and offers changePassword().
    /// -1 otherwise, and after a change. A password already past its age is
    /// replaced before the login holds, as #passwordChangeRequired says.
    Q_PROPERTY(int passwordExpiresInDays READ passwordExpiresInDays
                NOTIFY passwordExpiresInDaysChanged)
    /// The logged-in user's name, as typed at the login; empty for nobody.
    Q_PROPERTY(QString userName READ userName NOTIFY currentUserChanged)
    /// The logged-in user's real name.
    Q_PROPERTY(QString realName READ realName NOTIFY currentUserChanged)
    /// The logged-in user's UserId; 0 for nobody.
    Q_PROPERTY(int userId READ userId NOTIFY currentUserChanged)
    /// The logged-in user's access level, 0 strongest to 10 weakest; 10 for
    /// nobody.
    Q_PROPERTY(int accessLevel READ accessLevel NOTIFY currentUserChanged)
    /// What the last login or password change failed with, in the person's
    /// language; empty after one that succeeded.
    Q_PROPERTY(QString errorString READ errorString NOTIFY errorStringChanged)
    /// The login form's texts, in the person's language: "caption",
    /// "userName", "password", "ok", "cancel", "oldPassword",
    /// "newPassword", "passwordAgain", "passwordsDiffer", "changePassword",
    /// "passwordExpiresSoon" (with "%1" for the days), "changeNow", "later".
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    /// \param parent The object that destroys this one, or null.
    explicit GateholdSession(QObject *parent = nullptr);
    /// Drops what is still queued for it; a login running on the worker
    /// finishes there and is forgotten.
    ~GateholdSession() override;

    /// \return The #tableDir property.
    QString tableDir() const;
    /// Sets the #tableDir property; a session logged in stays so.
    void setTableDir(const QString &value);
    /// \return The #tableName property.
    QString tableName() const;
    /// Sets the #tableName property.
    void setTableName(const QString &value);
    /// \return The #tablePassword property.
    QString tablePassword() const;
    /// Sets the #tablePassword property.
    void setTablePassword(const QString &value);
    /// \return The #busy property.
    bool busy() const noexcept;
    /// \return The #loggedIn property.
    bool loggedIn() const noexcept;
    /// \return The #passwordChangeRequired property.
    bool passwordChangeRequired() const noexcept;
    /// \return The #passwordExpiresInDays property.
    int passwordExpiresInDays() const noexcept;
    /// \return The #userName property.
    QString userName() const;
    /// \return The #realName property.
    QString realName() const;
    /// \return The #userId property.
    int userId() const noexcept;
    /// \return The #accessLevel property.
    int accessLevel() const noexcept;
    /// \return The #errorString property.
    QString errorString() const;
    /// \return The #texts property.
    static QVariantMap texts();

    /// \brief Starts a login as `userName` with `password`, and returns.
    ///
    /// loginFinished() tells the outcome. A success makes the person the
    /// current user (currentUserChanged()); a failure leaves the current user
    /// as he was. Lockout, the audit trail and the moving over of stored
    /// passwords are the table's, as for TGatehold::Login().
    /// \return False, and nothing starts, while another call is running.
    Q_INVOKABLE bool login(const QString &userName, const QString &password);
    /// \brief Starts a sign-on with the person's Kerberos ticket, without a
    /// name or a password, and returns.
    ///
    /// Only on a server-secured table whose server takes tickets (see
    /// TGatehold::SignOn). loginFinished() tells the outcome; on a failure
    /// its errorString says why (no ticket, an expired one, one the server
    /// refused), and the form may ask for a name and a password instead. A
    /// signed-on person's password is the directory's: changePassword()
    /// refuses it.
    /// \return False, and nothing starts, while another call is running.
    Q_INVOKABLE bool signOn();
    /// Logs the current user out: the properties take their initial values
    /// and accessLevelOK() refuses every level until the next login.
    Q_INVOKABLE void logout();
    /// \return Whether the logged-in user may use a function open to
    ///         `level` and stronger levels; false for everyone when nobody
    ///         is logged in.
    Q_INVOKABLE bool accessLevelOK(int level) const;
    /// \brief Starts the change of the logged-in user's own password, and
    /// returns; passwordChangeFinished() tells the outcome.
    ///
    /// `oldPassword` must be the one he logged in with (or last set here).
    /// \return False, and nothing starts, while another call is running or
    ///         when nobody is logged in.
    Q_INVOKABLE bool changePassword(const QString &oldPassword, const QString &newPassword);

signals:
    /// The #tableDir property changed.
    void tableDirChanged();
    /// The #tableName property changed.
    void tableNameChanged();
    /// The #tablePassword property changed.
    void tablePasswordChanged();
    /// The #busy property changed.
    void busyChanged();
    /// The #passwordChangeRequired property changed.
    void passwordChangeRequiredChanged();
    /// The #passwordExpiresInDays property changed.
    void passwordExpiresInDaysChanged();
    /// Someone logged in or out: the user's properties changed.
    void currentUserChanged();
    /// The #errorString property changed.
    void errorStringChanged();
    /// A login() ended: `success`, or `errorString` says why not.
    void loginFinished(bool success, const QString &errorString);
    /// A changePassword() ended: `success`, or `errorString` says why not.
    void passwordChangeFinished(bool success, const QString &errorString);

private:
    // A call starts: busy, unless it was already (false).
    bool start();
    // The call ended: not busy any more, and `error` (empty for none) is
    // errorString.
    void finish(const QString &error);
    // `user` is logged in as `name`, with `password` (empty when he signed
    // on with his ticket).
    void holdLogin(const TUserRow &user, const QString &name, const std::string &password,
                   bool signedOn);
    // A login() or signOn() ended with `result`.
    void endLogin(bool success, const QString &error);
    // Holds `user` (none: nobody) back until his temporary password is
    // replaced.
    void setPending(const TUserRow *user, const QString &name, const std::string &password);
    void setPasswordExpiresInDays(int days);

    struct Private;
    std::unique_ptr<Private> const d;
};

} // namespace gatehold
