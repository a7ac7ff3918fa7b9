// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

/// \file
/// The security component, TGatehold, and the logged-in user.

#include "Component.h"
#include "Exceptions.h"
#include "Authenticator.h"
#include "PasswordCipher.h"
#include "UsersTable.h"
#include "gatehold_widgets_export.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gatehold {

class TDatabase;
class TTable;
class TUsersAdministration;

/// The users table cannot be opened, or a table password is too long to keep.
class GATEHOLD_WIDGETS_EXPORT EGateholdError : public Exception {
public:
    using Exception::Exception;
    ~EGateholdError() override;
};

/// The logged-in user.
class GATEHOLD_WIDGETS_EXPORT TUser {
public:
    /// Nobody: the initial values.
    TUser() = default;
    /// Copies every field, the password included.
    ///@{
    TUser(const TUser &) = default;
    TUser &operator=(const TUser &) = default;
    ///@}
    /// Wipes the password's bytes before they are released.
    ~TUser();

    std::string UserName;     ///< as typed at the login that succeeded
    std::string RealName;     ///< "Real Name"
    int UserId = 0;           ///< "UserId"
    int AccessLevel = 10;     ///< "Access": 0 strongest to 10 weakest
    std::string Password;     ///< plain text: the dialog of the own password change checks it
};

/// The directory of the last TableDir set on any component, or the last one
/// chosen in the TableName editor; a new TableName moves its component there.
GATEHOLD_WIDGETS_EXPORT extern std::string LastTableDir;

/// \brief The security component: binds to a users table, logs the person at
/// the keyboard in, answers access checks and lets him change his own password.
///
/// The quickstart (examples/quickstart) makes one, logs in and stops when
/// the person gives up:
/// \snippet quickstart/main.cpp login
/// and follows who is at the keyboard, whose rights an administrator may
/// change in the administration window:
/// \snippet quickstart/main.cpp follow
///
/// Every setter does nothing when given the value already held; otherwise it
/// reconnects or reopens at once, so a component loaded from a description is
/// bound to its table by the time Loaded() runs. A setter that reopens the
/// table raises what OpenTable() raises. The setters may come in any order:
/// the minimal code is TableDir, TablePassword, TableName, then Login().
///
/// The string properties hold std::string; QObject::setProperty() also takes
/// a QString for them, and property() gives a QVariant that converts to
/// QString (QVariant::toString()).
///
/// Signals tell who is at the keyboard: loggedIn(), loggedOut(),
/// currentUserChanged() and passwordChanged().
///
/// \par Errors
/// Every call that can fail (the setters of the table's properties,
/// OpenTable(), Login(), ChangeUserPassword(), UsersAdm()) leaves what it ran
/// into in error() and errorString(), and NoError when it succeeded, and
/// emits errorOccurred() on a failure. By default it then raises the
/// exception its reference names, which the application's exception
/// handling shows in an error box. Where no box is wanted (a QML front end,
/// a property editor, a setting restored with setProperty(), a program that
/// shows errors its own way), set #raisesExceptions to false: the calls then
/// return instead (Login() and ChangeUserPassword() with false; a setter
/// keeps the value given, with the table closed), and the caller asks
/// error():
/// \code
/// security->setRaisesExceptions(false);
/// security->SetTableName("users.db");
/// if (security->error() != gatehold::TGatehold::Error::NoError)
///     statusBar()->showMessage(security->errorString());
/// else if (security->Login())
///     ...
/// \endcode
class GATEHOLD_WIDGETS_EXPORT TGatehold : public TComponent {
    Q_OBJECT
    /// Whether TableDir is relative to the directory of the program.
    Q_PROPERTY(bool UseAppDir READ UseAppDir WRITE SetUseAppDir NOTIFY useAppDirChanged)
    /// Whether loading the component from a description logs in at once; a
    /// failed login asks the application to end.
    Q_PROPERTY(bool AutoLogin READ AutoLogin WRITE SetAutoLogin NOTIFY autoLoginChanged)
    /// The name of the database connection the users table opens through;
    /// unless set, a name of the component's own ("TGatehold1", "TGatehold2",
    /// ...) that no other connection of the process has.
    Q_PROPERTY(std::string DatabaseName READ DatabaseName WRITE SetDatabaseName
                NOTIFY databaseNameChanged)
    /// The directory of the users table, or a PostgreSQL server's URI.
    Q_PROPERTY(std::string TableDir READ TableDir WRITE SetTableDir NOTIFY tableDirChanged)
    /// The table password, kept in the session only in its enciphered form.
    Q_PROPERTY(std::string TablePassword READ GetTablePassword WRITE SetTablePassword
                NOTIFY tablePasswordChanged)
    /// The users table's name in TableDir.
    Q_PROPERTY(std::string TableName READ TableName WRITE SetTableName NOTIFY tableNameChanged)
    /// Whether Login() first signs the person on with his Kerberos ticket,
    /// without the dialog, on a server-secured table whose server takes
    /// tickets (NoSignOn by default).
    Q_PROPERTY(gatehold::TGatehold::SignOnMode SignOn READ SignOn WRITE SetSignOn
                NOTIFY signOnChanged)
    /// Whether a failed call raises its exception (the default) or only
    /// leaves the error in error() and errorString(). Set in code, never
    /// kept in descriptions.
    Q_PROPERTY(bool raisesExceptions READ raisesExceptions WRITE setRaisesExceptions
                NOTIFY raisesExceptionsChanged STORED false)

public:
    /// What the last call that can fail ran into.
    enum class Error {
        NoError,            ///< it succeeded
        InvalidSetting,     ///< a property that cannot work: no TableName or TableDir, a
                            ///< table password too long, a DatabaseName that another
                            ///< connection has, UseAppDir with a server's URI
        TableNotFound,      ///< no users table of that name there, or no such directory
        TableDamaged,       ///< the file is not a users table, or is truncated or damaged,
                            ///< or the table lacks a field of the users table
        WrongTablePassword, ///< the table password does not open the table
        ServerUnreachable,  ///< TableDir names a server that cannot be reached, or the
                            ///< file cannot be read
        ServerRefused,      ///< the server refused the connection for a reason of its own
                            ///< (too many connections, no such database)
        TableNotOpen,       ///< UsersAdm() before the table was opened
        DatabaseError,      ///< the table refused a read or a write
        UnknownError,       ///< anything else
        SignOnRefused,      ///< with #SignOn at TicketOnly: no ticket, an expired one, or one
                            ///< the server did not take for a person of the table
    };
    Q_ENUM(Error)

    /// How Login() uses the person's Kerberos ticket (KerberosTicket()).
    enum class SignOnMode {
        NoSignOn,       ///< never: the login dialog asks for a name and a password
        TicketOrDialog, ///< the ticket first; without one, or when the server refuses
                        ///< it, the login dialog as without sign-on. While someone is
                        ///< logged in, Login() is for someone else: the dialog
        TicketOnly,     ///< the ticket alone: without one, or when the server refuses it,
                        ///< Login() fails with SignOnRefused, saying why
    };
    Q_ENUM(SignOnMode)

    /// \param parent The object that destroys this one (a window, a data
    ///        module), or null. A TComponent parent is also its owner
    ///        (TComponent::Owner()).
    explicit TGatehold(QObject *parent = nullptr);
    ~TGatehold() override;

    /// \return The #UseAppDir property.
    bool UseAppDir() const noexcept;
    /// Sets the #UseAppDir property.
    void SetUseAppDir(bool value) noexcept;
    /// \return The #AutoLogin property.
    bool AutoLogin() const noexcept;
    /// Sets the #AutoLogin property.
    void SetAutoLogin(bool value) noexcept;
    /// \return The #SignOn property.
    SignOnMode SignOn() const noexcept;
    /// Sets the #SignOn property.
    void SetSignOn(SignOnMode value) noexcept;
    /// \return Whether the logged-in person was signed on with his Kerberos
    ///         ticket: he typed no password, and CurrentUser().Password is
    ///         empty.
    bool SignedOn() const noexcept;
    /// \return The #DatabaseName property.
    std::string DatabaseName() const;
    /// Sets the #DatabaseName property, and reconnects; "" gives the
    /// component a name of its own again.
    /// \throws EDatabaseError when another connected database has that name.
    void SetDatabaseName(const std::string &value);
    /// \return The #TableDir property.
    std::string TableDir() const;
    /// Sets the #TableDir property, and reopens the table when it has a name.
    /// \throws EGateholdError as OpenTable() does.
    void SetTableDir(const std::string &value);
    /// \return The #TablePassword property, as set.
    std::string GetTablePassword() const;
    /// Sets the #TablePassword property.
    /// \throws EGateholdError for a password longer than kMaxPasswordBytes:
    ///         the cipher would store a shorter one that other passwords share.
    void SetTablePassword(const std::string &value);
    /// \return The #TableName property.
    std::string TableName() const;
    /// Sets the #TableName property, and reopens the table.
    /// \throws EGateholdError as OpenTable() does.
    void SetTableName(const std::string &value);
    /// \return What the administration window's Access Levels button calls,
    ///         with a null sender.
    const TNotifyEvent &OnShowAcessLevels() const noexcept;
    /// Sets what the administration window's Access Levels button calls, with
    /// a null sender. Not kept in descriptions: a handler is code.
    void SetOnShowAcessLevels(TNotifyEvent handler);

    /// Opens the users table when a table password is set; silent in a form
    /// designer.
    /// \throws EGateholdError at run time when the table cannot be opened,
    ///         with the database layer's error as its nested cause
    ///         (std::rethrow_if_nested), and for a UseAppDir with a TableDir
    ///         that names a server.
    void OpenTable();
    /// Closes the users table.
    void CloseTable();

    /// \brief Asks for a user name and password, at most three times.
    ///
    /// Only a success changes CurrentUser.
    ///
    /// When TableDir is a server's URI that names no user, the table is a
    /// server-secured one: the name and password typed are the person's own
    /// login to the server, which checks them (a wrong name and a wrong
    /// password get the same message), his level is read from the server's
    /// roles once he is in, and the users table is then open as him.
    /// On success loggedIn() and currentUserChanged() are emitted.
    /// \return Whether a user was authenticated; with #raisesExceptions off,
    ///         false also when an exception would have been raised (error()
    ///         then says what).
    /// \throws EGateholdError when the users table cannot be opened.
    /// \throws EDatabaseError what the users table raises during an attempt.
    bool Login();
    /// \brief Logs the current user out: CurrentUser() takes its initial
    /// values and AccessLevelOK() refuses every level until the next Login().
    ///
    /// Emits loggedOut() and currentUserChanged(); nothing happens when no
    /// one is logged in.
    void Logout();
    /// \return Whether a Login() succeeded and neither Logout() nor the
    ///         deletion of the user's row in UsersAdm() has ended it since.
    bool IsLoggedIn() const noexcept;
    /// \brief Whether the logged-in user may use a function open to `level`
    /// and stronger levels.
    ///
    /// Before any login the component answers for a user of the initial
    /// values, level 10 ("No Access"): true only for 10 and more, so a
    /// function guarded with a level under 10 stays closed. After Logout(),
    /// or once the user's row was deleted in UsersAdm(), every level is
    /// refused until the next Login().
    /// \return Whether the user's access level is `level` or stronger.
    bool AccessLevelOK(int level) const;
    /// Lets the logged-in user replace his own password; a message tells
    /// whether it changed, and passwordChanged() is emitted when it did.
    /// \return Whether the password changed: false when the dialog was
    ///         cancelled or the table refused the new one.
    bool ChangeUserPassword();
    /// \brief Shows the users administration window on the users table, and
    /// returns once it has closed.
    ///
    /// The order chosen there stays in force for later key searches. Once it
    /// has closed, the logged-in user's row is read again, found by its
    /// UserId: a new name, real name or level is his from then on; a row that
    /// is gone logs him out, and AccessLevelOK refuses every level until the
    /// next Login. Either way currentUserChanged() is emitted. A
    /// server-secured table is left alone: the server answers for its people
    /// at their next connection.
    /// \throws EGateholdError when the users table is not open.
    void UsersAdm();

    /// \return The logged-in user; before any login, and after his row was
    ///         deleted in the administration window, the initial values.
    const TUser &CurrentUser() const;

    /// \return What the last call that can fail ran into; NoError after
    ///         one that succeeded (a cancelled login and a refused password
    ///         included: those are the person's answers, not errors).
    Error error() const noexcept;
    /// \return What went wrong, in the person's language where the string
    ///         table has it: the component's own text and, on a line of its
    ///         own, the cause (a wrong table password, an unreachable
    ///         server); empty after a call that succeeded.
    QString errorString() const;
    /// \return The #raisesExceptions property.
    bool raisesExceptions() const noexcept;
    /// Sets the #raisesExceptions property.
    void setRaisesExceptions(bool value) noexcept;

signals:
    /// Someone logged in or out, or the logged-in user's row was changed or
    /// deleted in the administration window (UsersAdm): CurrentUser() and
    /// AccessLevelOK() already answer for the user as he now stands.
    void currentUserChanged();
    /// A Login() succeeded: CurrentUser() is the person who logged in.
    void loggedIn();
    /// The user was logged out, by Logout() or because an administrator
    /// deleted his row in UsersAdm().
    void loggedOut();
    /// The logged-in user's password changed: his own change
    /// (ChangeUserPassword()), or an administrator's in UsersAdm().
    void passwordChanged();
    /// A call failed with `error`: error() and errorString() tell it.
    /// Emitted before the exception, if any, is raised.
    void errorOccurred(gatehold::TGatehold::Error error);
    /// The #raisesExceptions property changed.
    void raisesExceptionsChanged();
    /// The #UseAppDir property changed.
    void useAppDirChanged();
    /// The #AutoLogin property changed.
    void autoLoginChanged();
    /// The #SignOn property changed.
    void signOnChanged();
    /// The #DatabaseName property changed.
    void databaseNameChanged();
    /// The #TableDir property changed (also when a new TableName moved the
    /// component to LastTableDir).
    void tableDirChanged();
    /// The #TablePassword property changed.
    void tablePasswordChanged();
    /// The #TableName property changed.
    void tableNameChanged();

public:

    /// \return Whether TableDir names a server-secured table (a server's URI
    ///         that names no user), whose people log in to the server as
    ///         themselves.
    bool ServerSecured() const;
    /// \brief After a login to a server-secured table: the libpq URI that logs
    /// in to the server as the logged-in person.
    ///
    /// So that the application's own connections (PQconnectdb, or its own
    /// driver given CurrentUser()'s name and password) run as him and the
    /// server's grants on its tables apply. It holds his password: keep it in
    /// memory only.
    /// \return The URI; empty otherwise.
    std::string SessionUri() const;

    /// \return The table password in the form the session holds.
    const TEncipheredPassword &EncryptedTablePassword() const noexcept;

protected:
    /// For classes derived from TGatehold: `exactClass` is their own meta
    /// object, which the count of TGatehold components on a form in a designer
    /// needs before the derived part exists.
    TGatehold(TComponent *owner, const QMetaObject &exactClass);

    /// With AutoLogin, logs in once the description is applied (DoAutoLogin);
    /// nothing in a form designer.
    void Loaded() override;
    /// Logs in; a failed login asks the application to end
    /// (TApplication::Terminate).
    void DoAutoLogin();

private:
    // What the public calls do; they record what fails (Attempt). Code of
    // the component calls these, so that a failure deep inside is never
    // swallowed half-way when raisesExceptions is off.
    void ApplyDatabaseName(const std::string &value);
    void ApplyTableDir(const std::string &value);
    void ApplyTableName(const std::string &value);
    void ApplyTablePassword(const std::string &value);
    void OpenUsersTable();
    bool LoginWithDialog();
    bool SignOnWithTicket();
    // The person in `user` is logged in from now on.
    void Admit(const TUser &user, bool signedOn);
    bool ChangeOwnPassword();
    void ShowUsersAdm();
    // Runs `work`, recording in error() what it raised; raises it again when
    // raisesExceptions is on. `plain` is the error of a database-layer
    // refusal that names no cause of its own.
    bool Attempt(const std::function<void()> &work, Error plain = Error::DatabaseError);

    TUser &User();
    // After the administration window: the logged-in user as his row now stands.
    void FollowCurrentUser();
    bool FindCurrentUsersRow();
    std::string StoredPasswordOfCurrentUser();
    void FollowPasswordChange();
    void WatchPasswordsTyped(TUsersAdministration &window);
    void SetUsersPath(const std::string &path);
    bool Designing() const { return ComponentState().testFlag(csDesigning); }

    struct Private;
    std::unique_ptr<Private> const d;
};

} // namespace gatehold
