#include "Authenticator.h"

#include "AuditTrail.h"
#include "Lockout.h"

namespace gatehold {

TLoginAttempt TAuthenticator::Attempt(const std::string &userName,
                                      const std::string &password) const
{
    const TUsersTable users(table_);
    const TLockout lockout(table_);
    const TAuditTrail audit(table_);
    TLoginAttempt attempt;
    // A locked name is refused before its password is looked at, whether or
    // not it exists.
    if (const int minutes = lockout.MinutesLeft(userName)) {
        audit.Write(AuditEvent::LockedOut, userName);
        attempt.Outcome = TLoginOutcome::LockedOut;
        attempt.MinutesLeft = minutes;
    } else if (!users.FindUser(userName)) {
        lockout.Failed(userName);
        audit.Write(AuditEvent::LoginFailed, userName, "invalid user name");
        attempt.Outcome = TLoginOutcome::InvalidUserName;
    } else if (const std::string refusal = users.PasswordRefusal(password); !refusal.empty()) {
        lockout.Failed(userName);
        audit.Write(AuditEvent::LoginFailed, userName, refusal);
        attempt.Outcome = TLoginOutcome::InvalidPassword;
    } else {
        lockout.Succeeded(userName);
        audit.Write(AuditEvent::Login, userName);
        attempt.Outcome = TLoginOutcome::LoggedIn;
        attempt.User = users.CurrentUser();
        users.MoveOverAfterLogin(password);
    }
    return attempt;
}

} // namespace gatehold
