// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// The users table: its fields, how it stores passwords, and what the
// component, the tool, the demo and the administration window do with it.

#include "FieldDefs.h"
#include "TableFile.h"
#include "gatehold_export.h"

#include <string>
#include <string_view>
#include <vector>

namespace gatehold {

class TTable;

// The field names, exact, blanks included.
namespace UsersField {
inline constexpr char UserName[] = "User Name";
inline constexpr char RealName[] = "Real Name";
inline constexpr char Password[] = "Password";
inline constexpr char UserId[] = "UserId";
inline constexpr char Access[] = "Access";
} // namespace UsersField

// The index field lists that the table has an index for.
namespace UsersIndex {
inline constexpr char ByUserName[] = "User Name";
inline constexpr char ByRealName[] = "Real Name";
inline constexpr char ByAccess[] = "Access;User Name";
} // namespace UsersIndex

// Access levels: 0 the strongest, 10 the weakest, which passes only the
// checks open to everyone (AccessLevelOK(10)).
inline constexpr int kStrongestAccess = 0;
inline constexpr int kNoAccess = 10;

// "User Name", "Real Name", "Password", "UserId", "Access" (0 to 10) and
// the three indexes; CheckTable with it finds damaged rows too.
GATEHOLD_EXPORT TTableDef UsersTableDef();

// One user's row as read for a login. A damaged row fails closed: an
// "Access" that is empty or outside 0 to 10 reads as kNoAccess, and a
// "Password" that is empty (NULL, not "") matches no password.
struct TUserRow {
    std::string UserName;
    std::string RealName;
    int UserId = 0;
    int Access = kNoAccess;
};

// How a users table stores "Password": the legacy cipher, which anyone who
// can read the table turns back into the password, or an Argon2id hash of
// the cost chosen for the table, which can only be checked against a typed
// password. The choice is a setting of the table; a table without it
// (made before there was a choice, or by another program) is legacy.
// A server-secured table (ServerSecured.h) keeps no password in the table:
// the server keeps each person's as his login's verifier, and a password
// written into the row is turned into one before it leaves the process.
struct TPasswordStorage {
    bool Hashed = true;
    TKdfLimit Cost = TKdfLimit::Interactive; // of each hash; nothing for the cipher
    bool Server = false;

    friend bool operator==(const TPasswordStorage &, const TPasswordStorage &) = default;
};
inline constexpr TPasswordStorage kLegacyCipher{false, TKdfLimit::Interactive};
inline constexpr TPasswordStorage kServerVerifiers{false, TKdfLimit::Interactive, true};
// The setting's key; its value is "legacy" or "hashed:COST", COST being
// "min", "interactive" or "moderate" ("hashed" alone: interactive), or
// "server", which only a server-secured table gives.
inline constexpr char kPasswordStorageSetting[] = "password-storage";
// "none" once a table of hashes holds no row in the cipher form: written
// when such a table is made and when HashLegacyRows has moved every row.
// From then on a cipher form in a row did not come from this system (whoever
// can write the table could put in the form of any password he likes, and
// log in as anyone), so a login refuses it. Read at login instead of walking
// the table; dropped when the table goes back to another storage.
inline constexpr char kLegacyRowsSetting[] = "legacy-rows";
inline constexpr char kNoLegacyRows[] = "none";

// Whether a stored "Password" is a hash rather than a cipher form.
GATEHOLD_EXPORT bool IsPasswordHash(std::string_view stored);

// A user to be added.
struct TUserEntry {
    std::string UserName;
    std::string RealName;
    std::string Password; // plain; stored in the table's form
    int Access = kNoAccess;
};

// The users-table operations, on an open table that someone else owns (the
// component's UsersTable, the tool's, the administration window's).
class GATEHOLD_EXPORT TUsersTable {
public:
    explicit TUsersTable(TTable &table) noexcept : table_(table) {}

    TTable &Table() const noexcept { return table_; }

    // Makes the row of `userName` current, whatever order the table is in;
    // the order in force stays. False, and nothing moves, when there is none.
    bool FindUser(const std::string &userName) const;
    // The current row, read fail-closed.
    TUserRow CurrentUser() const;
    // Whether `typed` is the current row's password, byte for byte, in
    // whichever form the row holds it: a table moving over holds both. A
    // cipher form in a table that holds only hashes matches nothing.
    bool PasswordMatches(const std::string &typed) const;
    // Why `typed` is refused for the current row, as the trail words it
    // ("invalid password", "password not a hash"); empty when it matches.
    std::string PasswordRefusal(const std::string &typed) const;
    // Whether the table is recorded to hold only hashes (kLegacyRowsSetting),
    // so that a cipher form found in a row is refused.
    bool CipherFormsRefused() const;
    // After a login with `typed`, which PasswordMatches accepted: when the
    // table stores hashes and the current row does not hold one of the
    // table's cost, the row is written anew in the table's form. A write
    // that fails (a table this user may only read, a row changed
    // meanwhile) is undone and leaves the row as it was, to move over at a
    // later login: the person proved who he is, so the login stands. A
    // cipher form in a table that refuses them is never moved.
    // Returns whether the row was written.
    bool MoveOverAfterLogin(const std::string &typed) const;
    // How the table stores passwords. Raises EDatabaseError for a setting
    // this system does not know, rather than write a form the table's
    // other programs would not expect.
    TPasswordStorage Storage() const;
    // Changes how later writes store passwords; rows already there keep
    // their form until they are written. A storage other than hashes drops
    // the record that the table holds only hashes.
    void SetStorage(const TPasswordStorage &storage) const;
    // Walks the whole table: how many rows hold a password that is not a
    // hash (an empty field, which is damage, is not counted).
    long long LegacyRowCount() const;
    // The same rows, by UserId, in the order of the table's rows.
    std::vector<long long> LegacyUserIds() const;
    // Turns every row still in the cipher form into a hash of the table's
    // cost at once (the cipher has no key, so no login is needed), leaving
    // every other field as it is, then records that the table holds only
    // hashes and puts the count on the trail. The hashes are made first and
    // written in one transaction, each only where the row still holds what
    // was read: a row changed meanwhile is read and moved again. Returns how
    // many rows were written. A table already recorded to hold only hashes
    // has nothing to move: a cipher form in it stays refused. Raises
    // EDatabaseError when the table does not store hashes (SetStorage first).
    long long HashLegacyRows() const;
    // What is damaged in the current row, as CheckTable words it for a
    // file: "'User Name' is empty (NULL)", "'Access' is outside 0 to 10".
    std::vector<std::string> CurrentRowProblems() const;

    // Inserts and posts one row; a user name that is there already raises
    // EDBEngineError (KeyViolation) and leaves the table in insert state.
    void AddUser(const TUserEntry &user) const;
    // Writes the stored form of `plain` into the row being edited or
    // inserted: a fresh hash (salted anew) in a hashed table, else the cipher.
    void WritePassword(const std::string &plain) const;
    // Edits the current row and posts its new password, or its new level.
    void ChangePassword(const std::string &plain) const;
    void ChangeAccess(int level) const;

private:
    TTable &table_;
};

} // namespace gatehold
