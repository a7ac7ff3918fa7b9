// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "Authenticator.h"

#include "AuditTrail.h"
#include "DBErrors.h"
#include "Engine.h"
#include "KerberosTicket.h"
#include "Lockout.h"
#include "NameDigest.h"
#include "Table.h"

#include <functional>
#include <optional>

namespace gatehold {

namespace {

// Whether checking the current row's password costs what a digest costs on
// this table: not for a row still in the cipher form of a hashed table.
bool checkCostsAHash(const TUsersTable &users)
{
    try {
        if (!users.Storage().Hashed)
            return true; // nothing costs a hash here
    } catch (const EDatabaseError &) {
        return false; // a way unknown here: the digest is the costly one
    }
    const TField &stored = users.Table().FieldByName(UsersField::Password);
    return !stored.IsNull() && IsPasswordHash(stored.AsString());
}

TLoginAttempt attemptHere(TTable &table, const std::string &userName, const std::string &password);

// Where the server checks each person: the table opened again as him, by
// `open`. `why` is given the reason of a refusal, for a sign-on. Nothing
// when he got in but the table is one its programs check (a server whose
// roles merely reach it): its own rules apply, on the table left open.
std::optional<TLoginAttempt> attemptOnServer(TTable &table, const std::string &userName,
                                             const std::function<void()> &open,
                                             std::string *why = nullptr)
{
    TLoginAttempt attempt;
    attempt.Outcome = TLoginOutcome::InvalidPassword;
    // Open as whoever came before (a person, the location's own role), it
    // is opened again as this one.
    table.Close();
    try {
        open();
    } catch (const EDBEngineError &e) {
        // The server does not say whether the name or the password was
        // wrong, and neither does this.
        if (e.ErrorCode() != TDBErrorCode::LoginRefused)
            throw;
        if (why)
            *why = e.Message();
        return attempt;
    }
    if (!TAuthenticator::ServerChecks(table))
        return std::nullopt;
    // The server let him in; he is one of the table's people only when the
    // table lists him (a superuser, say, is not).
    const TUsersTable users(table);
    if (users.FindUser(userName)) {
        attempt.Outcome = TLoginOutcome::LoggedIn;
        attempt.User = users.CurrentUser();
    } else {
        table.Close();
        if (why)
            *why = "the server took " + userName + ", but the users table does not list him";
    }
    return attempt;
}

// What an attempt writes, in one transaction.
void writeAttempt(TTable &table, TLoginOutcome outcome, const TLockout &lockout,
                  const TAuditTrail &audit, const std::string &recorded,
                  const std::string &refusal)
{
    data::EngineOf(table).Transaction([&] {
        switch (outcome) {
        case TLoginOutcome::LoggedIn:
            lockout.Succeeded(recorded);
            audit.Write(AuditEvent::Login, recorded);
            break;
        case TLoginOutcome::LockedOut:
            // Counted too, which leaves the window where it is, so that
            // a refusal writes what a failure writes and takes its time.
            lockout.Failed(recorded);
            audit.Write(AuditEvent::LockedOut, recorded);
            break;
        case TLoginOutcome::InvalidUserName:
        case TLoginOutcome::InvalidPassword:
            lockout.Failed(recorded);
            audit.Write(AuditEvent::LoginFailed, recorded, refusal);
        }
    });
}

// Where the table's programs check: the client's rules.
TLoginAttempt attemptHere(TTable &table, const std::string &userName, const std::string &password)
{
    const TUsersTable users(table);
    const TLockout lockout(table);
    const TAuditTrail audit(table);
    TLoginAttempt attempt;
    // Every attempt on a hashed table costs one Argon2id computation, so
    // that its time tells nothing of which way it failed: an unknown name
    // pays for its digest, a known one for a check of its password, used
    // or not.
    const bool known = users.FindUser(userName);
    const bool checkIsAHash = known && checkCostsAHash(users);
    // Why the password is refused ("invalid password", or a form this table
    // no longer takes), empty when it is right.
    const auto refusalOf = [&] {
        std::string refusal = users.PasswordRefusal(password);
        if (!checkIsAHash && !refusal.empty())
            NameDigest(table, userName, false); // a success pays when it moves over
        return refusal;
    };
    // A name that matches no user may be a password typed in the wrong box:
    // the trail and the counts see only its digest.
    const std::string recorded =
        known ? userName : NameDigest(table, userName, lockout.Policy() || audit.On());
    // A locked name is refused whatever the password, at this machine only.
    std::string refusal;
    const TLockoutState state = lockout.Look(recorded);
    if (const int minutes = state.MinutesLeft) {
        if (known && !users.PasswordMatches(password) && !checkIsAHash)
            NameDigest(table, userName, false);
        attempt.Outcome = TLoginOutcome::LockedOut;
        attempt.MinutesLeft = minutes;
    } else if (!known) {
        refusal = "invalid user name";
        attempt.Outcome = TLoginOutcome::InvalidUserName;
    } else if (refusal = refusalOf(); !refusal.empty()) {
        attempt.Outcome = TLoginOutcome::InvalidPassword;
    } else {
        attempt.Outcome = TLoginOutcome::LoggedIn;
    }
    // What the attempt writes, in one transaction: one commit, and no count
    // without its entry. Reading and checking stay outside it, so that no
    // other login waits for a hash. A success where nothing was counted
    // writes its entry alone: a failure counted there since is left, as it
    // came after the count this attempt read.
    if (attempt.Outcome == TLoginOutcome::LoggedIn && !state.Counted)
        audit.Write(AuditEvent::Login, recorded);
    else if (lockout.Policy() || audit.On()) {
        try {
            writeAttempt(table, attempt.Outcome, lockout, audit, recorded, refusal);
        } catch (const EDBEngineError &e) {
            // A failure whose count another session held past the lock
            // timeout is still refused, as the failure it is: the person
            // sees what any failure shows, and nothing gets in. A success
            // is let in only once written.
            if (attempt.Outcome == TLoginOutcome::LoggedIn || e.ErrorCode() != TDBErrorCode::Busy)
                throw;
        }
    }
    if (attempt.Outcome == TLoginOutcome::LoggedIn) {
        attempt.User = users.CurrentUser();
        users.MoveOverAfterLogin(password);
    }
    return attempt;
}

} // namespace

bool TAuthenticator::ServerChecks(const TTable &table)
{
    return table.HasFeature(TTableFeature::PersonalLogins);
}

TLoginAttempt TAuthenticator::Attempt(const std::string &userName,
                                      const std::string &password) const
{
    if (!ServerChecks(table_))
        return attemptHere(table_, userName, password);
    const std::optional<TLoginAttempt> attempt =
        attemptOnServer(table_, userName, [&] { table_.OpenAs(userName, password); });
    return attempt ? *attempt : attemptHere(table_, userName, password);
}

TLoginAttempt TAuthenticator::SignOn(std::string *why) const
{
    TLoginAttempt refused;
    refused.Outcome = TLoginOutcome::InvalidPassword;
    if (!ServerChecks(table_)) {
        if (why)
            *why = "the users table is not one whose server checks each person";
        return refused;
    }
    const std::optional<TKerberosTicket> ticket = KerberosTicket(why);
    if (!ticket)
        return refused;
    const std::optional<TLoginAttempt> attempt =
        attemptOnServer(table_, ticket->Name, [&] { table_.OpenWithTicket(ticket->Name); }, why);
    if (attempt)
        return *attempt;
    // A table its programs check has passwords of its own, which a ticket
    // does not stand for.
    table_.Close();
    if (why)
        *why = "the users table checks passwords itself, not Kerberos tickets";
    return refused;
}

} // namespace gatehold
