// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

#include "Component.h"
#include "Exceptions.h"
#include "Authenticator.h"
#include "PasswordCipher.h"
#include "UsersTable.h"
#include "gatehold_widgets_export.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace gatehold {

class TDatabase;
class TTable;

// The users table cannot be opened, or a table password is too long to keep.
class GATEHOLD_WIDGETS_EXPORT EGateholdError : public Exception {
public:
    using Exception::Exception;
    ~EGateholdError() override;
};

// The logged-in user.
class GATEHOLD_WIDGETS_EXPORT TUser {
public:
    TUser() = default;
    TUser(const TUser &) = default;
    TUser &operator=(const TUser &) = default;
    // Wipes the password's bytes before they are released.
    ~TUser();

    std::string UserName;     // as typed at the login that succeeded
    std::string RealName;     // "Real Name"
    int UserId = 0;           // "UserId"
    int AccessLevel = 10;     // "Access": 0 strongest to 10 weakest
    std::string Password;     // plain text: the dialog of the own password change checks it
};

// The directory of the last TableDir set on any component, or the last one
// chosen in the TableName editor; a new TableName moves its component there.
GATEHOLD_WIDGETS_EXPORT extern std::string LastTableDir;

// The security component: binds to a users table, logs the person at the
// keyboard in, answers access checks and lets him change his own password.
//
// Every setter does nothing when given the value already held; otherwise it
// reconnects or reopens at once, so a component loaded from a description is
// bound to its table by the time Loaded() runs.
class GATEHOLD_WIDGETS_EXPORT TGatehold : public TComponent {
    Q_OBJECT
    Q_PROPERTY(bool UseAppDir READ UseAppDir WRITE SetUseAppDir)
    Q_PROPERTY(bool AutoLogin READ AutoLogin WRITE SetAutoLogin)
    Q_PROPERTY(std::string DatabaseName READ DatabaseName WRITE SetDatabaseName)
    Q_PROPERTY(std::string TableDir READ TableDir WRITE SetTableDir)
    Q_PROPERTY(std::string TablePassword READ GetTablePassword WRITE SetTablePassword)
    Q_PROPERTY(std::string TableName READ TableName WRITE SetTableName)

public:
    explicit TGatehold(TComponent *owner = nullptr);
    ~TGatehold() override;

    bool UseAppDir() const noexcept;
    void SetUseAppDir(bool value) noexcept;
    bool AutoLogin() const noexcept;
    void SetAutoLogin(bool value) noexcept;
    std::string DatabaseName() const;
    void SetDatabaseName(const std::string &value);
    std::string TableDir() const;
    void SetTableDir(const std::string &value);
    std::string GetTablePassword() const;
    // A password longer than kMaxPasswordBytes raises EGateholdError: the
    // cipher would store a shorter one that other passwords share.
    void SetTablePassword(const std::string &value);
    std::string TableName() const;
    void SetTableName(const std::string &value);
    // Called with a null sender by the administration window's Access Levels
    // button. Not kept in descriptions: a handler is code.
    const TNotifyEvent &OnShowAcessLevels() const noexcept;
    void SetOnShowAcessLevels(TNotifyEvent handler);

    // Opens the users table when a table password is set; a failure raises
    // EGateholdError at run time, with the database layer's error as its
    // nested cause (std::rethrow_if_nested), and is silent in a form designer.
    void OpenTable();
    void CloseTable();

    // Asks for a user name and password, at most three times; true when a
    // user was authenticated. Only a success changes CurrentUser.
    //
    // When TableDir is a server's URI that names no user, the table is a
    // server-secured one: the name and password typed are the person's own
    // login to the server, which checks them (a wrong name and a wrong
    // password get the same message), his level is read from the server's
    // roles once he is in, and the users table is then open as him.
    bool Login();
    // True when the logged-in user may use a function open to `level` and
    // stronger levels.
    bool AccessLevelOK(int level) const;
    // Lets the logged-in user replace his own password.
    void ChangeUserPassword();
    // Shows the users administration window on the users table, which must
    // be open (EGateholdError otherwise), and returns once it has closed.
    // The order chosen there stays in force for later key searches.
    void UsersAdm();

    // The logged-in user; before any login, the initial values.
    const TUser &CurrentUser() const;

    // Whether TableDir names a server-secured table (a server's URI that
    // names no user), whose people log in to the server as themselves.
    bool ServerSecured() const;
    // After a login to a server-secured table: the libpq URI that logs in to
    // the server as the logged-in person, so that the application's own
    // connections (PQconnectdb, or its own driver given CurrentUser()'s name
    // and password) run as him and the server's grants on its tables apply.
    // It holds his password: keep it in memory only. Empty otherwise.
    std::string SessionUri() const;

    const TEncipheredPassword &EncryptedTablePassword() const noexcept;

protected:
    // For classes derived from TGatehold: `exactClass` is their own meta
    // object, which the count of TGatehold components on a form in a designer
    // needs before the derived part exists.
    TGatehold(TComponent *owner, const QMetaObject &exactClass);

    void Loaded() override;
    void DoAutoLogin();

private:
    TUser &User();
    // One try of a login to a server-secured table.
    TLoginAttempt LoginToServer(const std::string &userName, const std::string &password);
    void SetUsersPath(const std::string &path);
    bool Designing() const { return ComponentState().testFlag(csDesigning); }

    struct Private;
    std::unique_ptr<Private> const d;
};

} // namespace gatehold
