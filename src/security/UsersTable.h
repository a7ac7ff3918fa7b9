// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

/// \file
/// The users table: its fields, how it stores passwords, and what the
/// component, the tool, the demo and the administration window do with it.

#include "FieldDefs.h"
#include "PasswordPolicy.h"
#include "TableFile.h"
#include "gatehold_export.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gatehold {

class TTable;

/// The field names, exact, blanks included.
namespace UsersField {
inline constexpr char UserName[] = "User Name"; ///< the login name, unique
inline constexpr char RealName[] = "Real Name"; ///< the person's full name
inline constexpr char Password[] = "Password";  ///< the stored form of the password
inline constexpr char UserId[] = "UserId";      ///< a number the table assigns
inline constexpr char Access[] = "Access";      ///< the level, 0 to 10
} // namespace UsersField

/// The index field lists that the table has an index for.
namespace UsersIndex {
inline constexpr char ByUserName[] = "User Name";      ///< by user name
inline constexpr char ByRealName[] = "Real Name";      ///< by real name
inline constexpr char ByAccess[] = "Access;User Name"; ///< by level, then user name
} // namespace UsersIndex

/// The strongest access level. Levels run from 0, the strongest, to 10, the
/// weakest, which passes only the checks open to everyone (AccessLevelOK(10)).
inline constexpr int kStrongestAccess = 0;
/// The weakest access level, which passes only the checks open to everyone.
inline constexpr int kNoAccess = 10;

/// \return "User Name", "Real Name", "Password", "UserId", "Access" (0 to 10)
///         and the three indexes; CheckTable with it finds damaged rows too.
GATEHOLD_EXPORT TTableDef UsersTableDef();

/// \brief One user's row as read for a login.
///
/// A damaged row fails closed: an "Access" that is empty or outside 0 to 10
/// reads as kNoAccess, and a "Password" that is empty (NULL, not "") matches
/// no password.
struct TUserRow {
    std::string UserName;   ///< "User Name"
    std::string RealName;   ///< "Real Name"
    int UserId = 0;         ///< "UserId"
    int Access = kNoAccess; ///< "Access"
};

/// \brief How a users table stores "Password".
///
/// The legacy cipher, which anyone who can read the table turns back into the
/// password, or an Argon2id hash of the cost chosen for the table, which can
/// only be checked against a typed password. The choice is a setting of the
/// table; a table without it (made before there was a choice, or by another
/// program) is legacy. A server-secured table (ServerSecured.h) keeps no
/// password in the table: the server keeps each person's as his login's
/// verifier, set by AddUser and ChangePassword, and never written into a row.
struct TPasswordStorage {
    bool Hashed = true;                      ///< hashes rather than the cipher
    TKdfLimit Cost = TKdfLimit::Interactive; ///< of each hash; nothing for the cipher
    bool Server = false;                     ///< the server's verifiers

    /// The same storage.
    friend bool operator==(const TPasswordStorage &, const TPasswordStorage &) = default;
};
/// The legacy cipher, for a table that older programs share.
inline constexpr TPasswordStorage kLegacyCipher{false, TKdfLimit::Interactive};
/// The server's verifiers, which only a server-secured table has.
inline constexpr TPasswordStorage kServerVerifiers{false, TKdfLimit::Interactive, true};
/// The setting's key; its value is "legacy" or "hashed:COST", COST being
/// "min", "interactive" or "moderate" ("hashed" alone: interactive), or
/// "server", which only a server-secured table gives.
inline constexpr char kPasswordStorageSetting[] = "password-storage";
/// \brief kNoLegacyRows once a table of hashes holds no row in the cipher form.
///
/// Written when such a table is made and when HashLegacyRows has moved every
/// row. From then on a cipher form in a row did not come from this system
/// (whoever can write the table could put in the form of any password he
/// likes, and log in as anyone), so a login refuses it. Read at login instead
/// of walking the table; dropped when the table goes back to another storage.
inline constexpr char kLegacyRowsSetting[] = "legacy-rows";
/// The value of kLegacyRowsSetting: no row in the cipher form.
inline constexpr char kNoLegacyRows[] = "none";
/// \brief The prefix of the setting that marks a user's password temporary:
/// followed by his UserId in decimal, with the value "1".
///
/// By UserId, which a rename keeps and no other user is given.
inline constexpr char kTemporaryPasswordSetting[] = "temporary-password:";
/// \brief The prefix of the setting that records when a user's password was
/// set: followed by his UserId in decimal, with the value in seconds since
/// 1970 (UTC), in decimal.
///
/// Written whenever a password is set, so that a maximum age can be
/// enforced from the day it is turned on.
inline constexpr char kPasswordSetSetting[] = "password-set:";
/// \brief The setting that records when the table's policy last turned
/// expiry on, in seconds since 1970 (UTC), in decimal.
///
/// A password counts its age from the later of this and its own time, so
/// that turning expiry on never expires anybody at once.
inline constexpr char kPasswordExpirySinceSetting[] = "password-expiry-since";

/// \return Whether a stored "Password" is a hash rather than a cipher form.
GATEHOLD_EXPORT bool IsPasswordHash(std::string_view stored);

/// A user to be added.
struct TUserEntry {
    std::string UserName;   ///< "User Name", unique
    std::string RealName;   ///< "Real Name"
    std::string Password;   ///< plain; stored in the table's form
    int Access = kNoAccess; ///< "Access", 0 to 10
    /// His password is the office directory's, and the table keeps none
    /// (Password empty): only on a server-secured table, whose server's
    /// pg_hba.conf sends its directory role to the directory.
    bool FromDirectory = false;
};

/// \brief The users-table operations, on an open table that someone else owns
/// (the component's UsersTable, the tool's, the administration window's).
///
/// What the table raises reaches the caller.
class GATEHOLD_EXPORT TUsersTable {
public:
    /// \param table The open users table; it outlives this object.
    explicit TUsersTable(TTable &table) noexcept : table_(table) {}

    /// \return The table operated on.
    TTable &Table() const noexcept { return table_; }

    /// Makes the row of `userName` current, whatever order the table is in;
    /// the order in force stays.
    /// \return False, and nothing moves, when there is none.
    bool FindUser(const std::string &userName) const;
    /// \return The current row, read fail-closed.
    TUserRow CurrentUser() const;
    /// \return Whether `typed` is the current row's password, byte for byte,
    ///         in whichever form the row holds it: a table moving over holds
    ///         both. A cipher form in a table that holds only hashes matches
    ///         nothing.
    bool PasswordMatches(const std::string &typed) const;
    /// \return Why `typed` is refused for the current row, as the trail words
    ///         it ("invalid password", "password not a hash"); empty when it
    ///         matches.
    std::string PasswordRefusal(const std::string &typed) const;
    /// \return Whether the table is recorded to hold only hashes
    ///         (kLegacyRowsSetting), so that a cipher form found in a row is
    ///         refused.
    bool CipherFormsRefused() const;
    /// \brief After a login with `typed`, which PasswordMatches accepted, moves
    /// the row over to the table's form.
    ///
    /// When the table stores hashes and the current row does not hold one of
    /// the table's cost, the row is written anew in the table's form. A write
    /// that fails (a table this user may only read, a row changed meanwhile)
    /// is undone and leaves the row as it was, to move over at a later login:
    /// the person proved who he is, so the login stands. A cipher form in a
    /// table that refuses them is never moved.
    /// \return Whether the row was written.
    bool MoveOverAfterLogin(const std::string &typed) const;
    /// \return How the table stores passwords.
    /// \throws EDatabaseError for a setting this system does not know, rather
    ///         than write a form the table's other programs would not expect.
    TPasswordStorage Storage() const;
    /// Changes how later writes store passwords; rows already there keep
    /// their form until they are written. A storage other than hashes drops
    /// the record that the table holds only hashes.
    void SetStorage(const TPasswordStorage &storage) const;
    /// Walks the whole table.
    /// \return How many rows hold a password that is not a hash (an empty
    ///         field, which is damage, is not counted).
    long long LegacyRowCount() const;
    /// \return The same rows as LegacyRowCount counts, by UserId, in the
    ///         order of the table's rows.
    std::vector<long long> LegacyUserIds() const;
    /// \brief Turns every row still in the cipher form into a hash of the
    /// table's cost at once (the cipher has no key, so no login is needed).
    ///
    /// Leaves every other field as it is, then records that the table holds
    /// only hashes and puts the count on the trail. The hashes are made first
    /// and written in one transaction, each only where the row still holds
    /// what was read: a row changed meanwhile is read and moved again. A table
    /// already recorded to hold only hashes has nothing to move: a cipher form
    /// in it stays refused.
    /// \return How many rows were written.
    /// \throws EDatabaseError when the table does not store hashes
    ///         (SetStorage first).
    long long HashLegacyRows() const;
    /// \brief Switches the table to `storage` and turns every row still in
    /// the cipher form into a hash of its cost, as the other overload does.
    ///
    /// The switch, its entry on the trail ("passwords hashed (interactive)")
    /// and the first rows land in one transaction, so a table never records
    /// the switch without them, nor them without it; rows changed meanwhile
    /// and moved in a later transaction get an entry of their own. The
    /// hashes are made before each transaction, not inside it. A storage the
    /// table has already only moves its rows.
    /// \return How many rows were written.
    /// \throws EDatabaseError for a storage other than hashes made here, and
    ///         when a write fails (nothing of that transaction stays).
    long long HashLegacyRows(const TPasswordStorage &storage) const;
    /// \return What is damaged in the current row, as CheckTable words it for
    ///         a file: "'User Name' is empty (NULL)", "'Access' is outside 0
    ///         to 10".
    std::vector<std::string> CurrentRowProblems() const;

    /// Inserts and posts one row; on a server-secured table, asks the server
    /// to add the person, then refreshes the table.
    /// \throws EDBEngineError (KeyViolation) for a user name that is there
    ///         already; the table is left in insert state.
    void AddUser(const TUserEntry &user) const;
    /// Writes the stored form of `plain` into the row being edited or
    /// inserted: a fresh hash (salted anew) in a hashed table, else the cipher.
    /// \throws EDatabaseError for a server-secured table, whose rows hold no
    ///         password: AddUser and ChangePassword set one there.
    void WritePassword(const std::string &plain) const;
    /// Edits the current row and posts its new password. On a server-secured
    /// table, asks the server to set the current person's password, which
    /// leaves this process only as a verifier. The password is not temporary
    /// (ChangePassword(plain, false)).
    void ChangePassword(const std::string &plain) const;
    /// \brief Sets the current row's password as ChangePassword does, marked
    /// temporary or not.
    ///
    /// A temporary password is one that its owner must replace at his next
    /// login, before anything else (the component asks him). On a
    /// server-secured table the server enforces it: until his own change the
    /// person holds only the weakest level, and his open sessions end.
    void ChangePassword(const std::string &plain, bool temporary) const;
    /// \return Whether the current row's password is temporary: set so by an
    ///         administrator, or on a server-secured table carried from a
    ///         legacy row, and not yet replaced by its owner.
    bool PasswordIsTemporary() const;
    /// \return Whether the current row's password is the office directory's
    ///         (TUserEntry::FromDirectory): nobody sets it through the table.
    bool PasswordIsDirectorys() const;
    /// Marks the current row's password temporary, or its owner's own, on a
    /// file or shared-login table (kTemporaryPasswordSetting).
    /// \throws EDatabaseError on a server-secured table, whose server marks
    ///         a password with ChangePassword and clears the mark itself at
    ///         the person's own change.
    void SetPasswordTemporary(bool temporary) const;
    /// \brief Records that the current row's password was set now
    /// (kPasswordSetSetting), on a file or shared-login table.
    ///
    /// AddUser and ChangePassword call it; a program that writes a password
    /// with WritePassword calls it after the post. A server-secured table's
    /// server records the time itself, so there it does nothing.
    void RecordPasswordSet() const;
    /// \return When the age of the current row's password counts from, in
    ///         seconds since 1970 (UTC): the later of when it was set and when
    ///         expiry was turned on; none when nothing is recorded (expiry was
    ///         never on, and the password was set by an older program), or on
    ///         a server-secured table, whose server keeps the times.
    std::optional<std::int64_t> PasswordAgeStart() const;
    /// \brief Where the current row's password stands against the table's
    /// maximum age, now.
    ///
    /// On a file or shared-login table, by this process's clock from
    /// PasswordAgeStart (a password with no time counts as set now); on a
    /// server-secured table, as its server reckons by its own clock.
    TPasswordExpiry PasswordExpiry() const;
    /// Edits the current row and posts its new level.
    void ChangeAccess(int level) const;

    /// \return The table's password policy: its setting (kPasswordPolicySetting),
    ///         or on a server-secured table the one its server keeps; the
    ///         default policy for a table without one (made before there were
    ///         policies, or by another program).
    /// \throws EDatabaseError for a setting that TPasswordPolicy::Parse does
    ///         not read: a value no program wrote is never taken as the default.
    TPasswordPolicy PasswordPolicy() const;
    /// Writes the table's password policy; on a server-secured table through
    /// its server, which takes it from a level-0 person only. Stored
    /// passwords are not checked again: the policy is for new ones. A
    /// maximum age turned on counts from now for every password set before
    /// (kPasswordExpirySinceSetting; the server likewise).
    /// \throws EDatabaseError for a server-secured table made before there
    ///         were policies (it has no place for one), or before passwords
    ///         could expire, given a policy with a maximum age.
    void SetPasswordPolicy(const TPasswordPolicy &policy) const;
    /// \brief Checks `plain` as a new password of the user `userName`, whose
    /// real name is `realName`, against the table's policy.
    ///
    /// Every place that sets a password calls it first: the dialogs, the
    /// administration window and the tool. AddUser, ChangePassword and
    /// WritePassword do not, so that a program may still carry passwords
    /// that were taken before.
    /// \return TPasswordProblem::None when the policy takes it.
    TPasswordProblem CheckNewPassword(const std::string &plain, const std::string &userName,
                                      const std::string &realName) const;
    /// \brief Whether the current row's user, as the table holds him, is at
    /// kStrongestAccess and no other user is.
    ///
    /// Applications keep for level 0 what only the strongest may do, the
    /// users' administration above all: deleting that user, or moving him to
    /// a weaker level, would leave it open to nobody. Every row counts,
    /// whatever the table's filter; the filter, the order, the current row
    /// and an edit in progress stay as they are.
    bool IsLastAdministrator() const;

private:
    TTable &table_;
};

} // namespace gatehold
