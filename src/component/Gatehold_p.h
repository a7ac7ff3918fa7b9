// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// What a TGatehold holds, shared by its two source files.

#include "Gatehold.h"
#include "OpeningAhead_p.h"
#include "SessionPassword.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace gatehold {

class TDatabase;
class TTable;

struct GATEHOLD_WIDGETS_NO_EXPORT TGatehold::Private {
    std::unique_ptr<TUser> currentUser;
    // A Login succeeded, and the administration window has not deleted that
    // user since.
    bool loggedIn = false;
    // The logged-in user's row was deleted: no level is granted until a
    // Login succeeds again.
    bool loggedOut = false;
    std::string databaseName;
    std::string tableDir;
    std::string tableName;
    // The enciphered table password, in the session while this component is.
    TSessionPassword tablePassword;
    TTable *UsersTable = nullptr;       // owned
    TDatabase *UsersDatabase = nullptr; // owned
    bool useAppDir = false;
    bool autoLogin = false;
    TGatehold::SignOnMode signOn = TGatehold::SignOnMode::NoSignOn;
    // The logged-in person was signed on with his ticket, not a password.
    bool signedOn = false;
    TNotifyEvent onShowAcessLevels;
    // A table that a setter bound while its table password's check waits
    // for the login dialog (or for the first use that needs it open).
    std::unique_ptr<TOpeningAhead> opening;
    // What the last call that can fail ran into (error(), errorString()).
    TGatehold::Error error = TGatehold::Error::NoError;
    QString errorString;
    bool raisesExceptions = true;
    // While the administration window is shown: the logged-in user's stored
    // password when it opened, and the new passwords confirmed in it.
    std::string storedPasswordBefore;
    std::vector<std::pair<int, std::string>> passwordsTyped;
};

// A refusal of the component's own whose kind no cause under it tells.
class GATEHOLD_WIDGETS_NO_EXPORT EKindOfGateholdError : public EGateholdError {
public:
    EKindOfGateholdError(TGatehold::Error kind, std::string message)
        : EGateholdError(std::move(message)), kind_(kind)
    {
    }
    TGatehold::Error Kind() const noexcept { return kind_; }

private:
    TGatehold::Error kind_;
};

} // namespace gatehold
