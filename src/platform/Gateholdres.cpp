// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "Gateholdres.h"

#include "Strings.h"

#include <QtGlobal>

#include <cstddef>
#include <iterator>

namespace gatehold {

namespace {

// What QT_TRANSLATE_NOOP3 gives: the English text and the disambiguation
// under which lupdate files it. LoadStr looks the text up in the "gatehold"
// context with the id as the disambiguation, so the mark carries the id too.
struct Message {
    // The English source text; it is the only part of an entry handed to RegisterString at load
    // time.
    const char *text;
    // The entry's id spelled in decimal, used as the disambiguation under which lupdate files the
    // text and LoadStr looks it up; marksNameTheirIds checks it against the numeric id.
    const char *id;
};

// Pairs a numeric id with its marked text. QT_TRANSLATE_NOOP3 expands to a brace pair of text and
// disambiguation, which is why it can initialize the Message member directly.
struct Entry {
    // The id RegisterString files the text under; the static_asserts below require it to equal the
    // number spelled in the mark.
    int id;
    // Text plus its decimal id, exactly as the translation mark produced them.
    Message message;
};

// Reads a string of decimal digits at compile time, so the check below can run inside
// static_assert: "32145" gives 3, 32, 321, 3214 and then 32145.
constexpr int decimal(const char *digits)
{
    // Starts at zero and takes one digit per step, most significant first.
    int value = 0;
    for (; *digits; ++digits) {
        // A sign, space or letter makes the whole mark unreadable, reported as -1 so that the
        // comparison with the entry's id fails.
        if (*digits < '0' || *digits > '9')
            return -1;
        // Each step moves the value one decimal place left and adds the new digit: 321 and '4'
        // give 3214.
        value = value * 10 + (*digits - '0');
    }
    // Reached only when every character was a digit.
    return value;
}

// A mark copied from a neighbour with its id left unchanged would file the
// text in the catalogs under another entry.
template <std::size_t N>
constexpr bool marksNameTheirIds(const Entry (&entries)[N])
{
    // Every entry is checked, so one wrong mark anywhere in an array fails that array's
    // static_assert and stops the build.
    for (const Entry &e : entries)
        if (decimal(e.message.id) != e.id)
            return false;
    // Every mark in the array names its entry's id.
    return true;
}

// "&" marks a label's accelerator; "%s" is filled by FmtStr.
constexpr Entry kEntries[] = {
    {SMissingTableName,
     QT_TRANSLATE_NOOP3("gatehold", "Missing property TableName in %s", "32000")},
    {SMissingTableDir, QT_TRANSLATE_NOOP3("gatehold", "Missing property Tabledir in %s", "32001")},
    {SCannotOpenTable, QT_TRANSLATE_NOOP3("gatehold", "Could not open table %s in %s", "32002")},
    {SInvalidPassword, QT_TRANSLATE_NOOP3("gatehold", "Invalid password", "32003")},
    {SInvalidUserName, QT_TRANSLATE_NOOP3("gatehold", "Invalid user name", "32004")},
    {SPasswordChanged, QT_TRANSLATE_NOOP3("gatehold", "Password changed", "32005")},
    {SPasswordNotChanged,
     QT_TRANSLATE_NOOP3("gatehold", "It was not possible to change password", "32006")},
    {SPasswordsDiffer,
     QT_TRANSLATE_NOOP3("gatehold", "Password for conference differs of the first", "32007")},
    {SNewUserCreated, QT_TRANSLATE_NOOP3("gatehold", "New user has been created", "32008")},
    {SUserAlreadyExists, QT_TRANSLATE_NOOP3("gatehold", "User already exists", "32009")},
    {SCannotAddUser, QT_TRANSLATE_NOOP3("gatehold", "Imposible to add new user", "32010")},
    {SConfirmDeleteUser,
     QT_TRANSLATE_NOOP3("gatehold", "You want really eliminate user %s ?", "32011")},
    {SUserDeleted, QT_TRANSLATE_NOOP3("gatehold", "User was eliminated", "32012")},
    {SConfirmPasswordCaption, QT_TRANSLATE_NOOP3("gatehold", "Confirm", "32013")},
    {SChangePasswordCaption, QT_TRANSLATE_NOOP3("gatehold", "Change Password", "32014")},
    {SConfirmCancelPassword,
     QT_TRANSLATE_NOOP3("gatehold", "You want to cancel the change of password ?", "32015")},
    {SNewUserCaption, QT_TRANSLATE_NOOP3("gatehold", "New User", "32016")},
    {SNewUserUserName, QT_TRANSLATE_NOOP3("gatehold", "Enter the new &user name", "32017")},
    {SNewUserPassword, QT_TRANSLATE_NOOP3("gatehold", "Enter the &password", "32018")},
    {SNewUserPasswordAgain, QT_TRANSLATE_NOOP3("gatehold", "Enter the &password again", "32019")},
    {SNewUserRealName,
     QT_TRANSLATE_NOOP3("gatehold", "Enter the &real name of the new user", "32020")},
    {SNewUserOk, QT_TRANSLATE_NOOP3("gatehold", "Ok", "32021")},
    {SNewUserCancel, QT_TRANSLATE_NOOP3("gatehold", "Cancel", "32022")},
    {SAdmCaption, QT_TRANSLATE_NOOP3("gatehold", "Users Administration", "32023")},
    {SAdmIndex, QT_TRANSLATE_NOOP3("gatehold", "&Index", "32024")},
    {SAdmColUserName, QT_TRANSLATE_NOOP3("gatehold", "User Name", "32025")},
    {SAdmColRealName, QT_TRANSLATE_NOOP3("gatehold", "Real Name", "32026")},
    {SAdmColPassword, QT_TRANSLATE_NOOP3("gatehold", "Password (Encrypted)", "32027")},
    {SAdmColUserId, QT_TRANSLATE_NOOP3("gatehold", "Code", "32028")},
    {SAdmColAccess, QT_TRANSLATE_NOOP3("gatehold", "Access Level", "32029")},
    {SAdmTabUsersData, QT_TRANSLATE_NOOP3("gatehold", "Users' Data", "32030")},
    {SAdmTabUsersList, QT_TRANSLATE_NOOP3("gatehold", "Users' List", "32031")},
    {SAdmUserName, QT_TRANSLATE_NOOP3("gatehold", "User Name", "32032")},
    {SAdmRealName, QT_TRANSLATE_NOOP3("gatehold", "Real Name", "32033")},
    {SAdmPassword, QT_TRANSLATE_NOOP3("gatehold", "Password (Encrypted)", "32034")},
    {SAdmNewPassword, QT_TRANSLATE_NOOP3("gatehold", "New Password (Decrypted)", "32035")},
    {SAdmUserId, QT_TRANSLATE_NOOP3("gatehold", "Code", "32036")},
    {SAdmAccessLevel, QT_TRANSLATE_NOOP3("gatehold", "Access Level", "32037")},
    {SAdmChangePassword, QT_TRANSLATE_NOOP3("gatehold", "Change Password", "32038")},
    {SAdmNewUser, QT_TRANSLATE_NOOP3("gatehold", "New User", "32039")},
    {SAdmChangeData, QT_TRANSLATE_NOOP3("gatehold", "Change Data", "32040")},
    {SAdmChangeAccess, QT_TRANSLATE_NOOP3("gatehold", "Change Access", "32041")},
    {SAdmDeleteUser, QT_TRANSLATE_NOOP3("gatehold", "Delete User", "32042")},
    {SAdmAccessLevels, QT_TRANSLATE_NOOP3("gatehold", "Access Levels", "32043")},
    {SAdmExit, QT_TRANSLATE_NOOP3("gatehold", "Exit", "32044")},
    {SLoginCaption, QT_TRANSLATE_NOOP3("gatehold", "Access to the system", "32045")},
    {SLoginUserName, QT_TRANSLATE_NOOP3("gatehold", "Enter your user &name:", "32046")},
    {SLoginPassword, QT_TRANSLATE_NOOP3("gatehold", "Enter your &password", "32047")},
    {SLoginOk, QT_TRANSLATE_NOOP3("gatehold", "Ok", "32048")},
    {SLoginCancel, QT_TRANSLATE_NOOP3("gatehold", "Cancel", "32049")},
    {SChngPwdCaption, QT_TRANSLATE_NOOP3("gatehold", "Changing Password", "32050")},
    {SChngPwdOldPassword, QT_TRANSLATE_NOOP3("gatehold", "Enter your old &password:", "32051")},
    {SChngPwdNewPassword, QT_TRANSLATE_NOOP3("gatehold", "Enter your &new password", "32052")},
    {SChngPwdPasswordAgain,
     QT_TRANSLATE_NOOP3("gatehold", "Enter your new password &again", "32053")},
    {SChngPwdOk, QT_TRANSLATE_NOOP3("gatehold", "Ok", "32054")},
    {SChngPwdCancel, QT_TRANSLATE_NOOP3("gatehold", "Cancel", "32055")},
    {SAdmByUserName, QT_TRANSLATE_NOOP3("gatehold", "by User Name", "32056")},
    {SAdmByRealName, QT_TRANSLATE_NOOP3("gatehold", "by Real Name", "32057")},
    {SAdmByAccessLevel, QT_TRANSLATE_NOOP3("gatehold", "by Access Level", "32058")},
    {SAdmLevel, QT_TRANSLATE_NOOP3("gatehold", "Level", "32059")},
    {SAdmNoAccess, QT_TRANSLATE_NOOP3("gatehold", "No Access", "32060")},
};

// kEntries holds 61 entries, marked 32000 to 32060, so the build stops unless SLastString -
// SFirstString + 1 is also 61; adding a text means widening that range as well, and the reverse.
static_assert(std::size(kEntries) == SLastString - SFirstString + 1);
// Together with the count above, each of the 61 numeric ids equals the number in its own mark.
static_assert(marksNameTheirIds(kEntries));

// A single entry, so SFirstLockoutString and SLastLockoutString must be equal; its one %s slot
// holds a number of minutes.
constexpr Entry kLockoutEntries[] = {
    {SUserLockedOut,
     QT_TRANSLATE_NOOP3("gatehold",
                        "Too many failed logins for this user name: try again in %s minute(s)",
                        "32120")},
};

// Stops the build if a second lockout text is added without moving SLastLockoutString, or the
// range grows without a new entry.
static_assert(std::size(kLockoutEntries) == SLastLockoutString - SFirstLockoutString + 1);
// Holds the lone lockout entry's id to the mark "32120".
static_assert(marksNameTheirIds(kLockoutEntries));

// 15 entries marked 32140 to 32154; SShortcutHint's text carries two %s slots,
// SShortcutDescription one, and the rest none.
constexpr Entry kAccessEntries[] = {
    {SNavFirst, QT_TRANSLATE_NOOP3("gatehold", "First record", "32140")},
    {SNavPrior, QT_TRANSLATE_NOOP3("gatehold", "Prior record", "32141")},
    {SNavNext, QT_TRANSLATE_NOOP3("gatehold", "Next record", "32142")},
    {SNavLast, QT_TRANSLATE_NOOP3("gatehold", "Last record", "32143")},
    {SRevealPassword, QT_TRANSLATE_NOOP3("gatehold", "Show the typed password", "32144")},
    {SShortcutHint, QT_TRANSLATE_NOOP3("gatehold", "%s (%s)", "32145")},
    {SShortcutDescription, QT_TRANSLATE_NOOP3("gatehold", "Shortcut: %s", "32146")},
    {SMsgWarning, QT_TRANSLATE_NOOP3("gatehold", "Warning", "32147")},
    {SMsgError, QT_TRANSLATE_NOOP3("gatehold", "Error", "32148")},
    {SMsgInformation, QT_TRANSLATE_NOOP3("gatehold", "Information", "32149")},
    {SMsgConfirm, QT_TRANSLATE_NOOP3("gatehold", "Confirm", "32150")},
    {SMsgYes, QT_TRANSLATE_NOOP3("gatehold", "&Yes", "32151")},
    {SMsgNo, QT_TRANSLATE_NOOP3("gatehold", "&No", "32152")},
    {SMsgOk, QT_TRANSLATE_NOOP3("gatehold", "OK", "32153")},
    {SMsgCancel, QT_TRANSLATE_NOOP3("gatehold", "Cancel", "32154")},
};

// Ties the 15 access entries to the range from SFirstAccessString to SLastAccessString.
static_assert(std::size(kAccessEntries) == SLastAccessString - SFirstAccessString + 1);
// Each access entry's id must equal its mark, so SMsgCancel is 32154.
static_assert(marksNameTheirIds(kAccessEntries));

// 16 entries marked 32160 to 32175, none of them with a %s slot.
constexpr Entry kDBErrorEntries[] = {
    {SDBKeyViolation,
     QT_TRANSLATE_NOOP3("gatehold", "Another record already has this value", "32160")},
    {SDBConstraintViolation,
     QT_TRANSLATE_NOOP3("gatehold", "The record breaks a rule of the table", "32161")},
    {SDBRecordDeleted,
     QT_TRANSLATE_NOOP3("gatehold", "The record was deleted by another user", "32162")},
    {SDBRecordChanged,
     QT_TRANSLATE_NOOP3("gatehold",
                        "The record was changed by another user since it was read",
                        "32163")},
    {SDBTableNotFound, QT_TRANSLATE_NOOP3("gatehold", "The table was not found", "32164")},
    {SDBTableExists, QT_TRANSLATE_NOOP3("gatehold", "The table already exists", "32165")},
    {SDBInvalidPassword,
     QT_TRANSLATE_NOOP3("gatehold", "The table's password is missing or wrong", "32166")},
    {SDBBusy,
     QT_TRANSLATE_NOOP3("gatehold",
                        "The table is in use by another user: try again in a moment",
                        "32167")},
    {SDBNotATable,
     QT_TRANSLATE_NOOP3("gatehold", "The file is not a table, or it is damaged", "32168")},
    {SDBRollbackPending,
     QT_TRANSLATE_NOOP3(
         "gatehold", "An interrupted write must first be undone by a program that may write the table",
         "32169")},
    {SDBMissingField,
     QT_TRANSLATE_NOOP3("gatehold", "The table lacks a field that it needs", "32170")},
    {SDBIOError, QT_TRANSLATE_NOOP3("gatehold", "The table cannot be read or written", "32171")},
    {SDBLoginRefused,
     QT_TRANSLATE_NOOP3("gatehold", "The server refused the user name or the password", "32172")},
    {SDBAccessDenied,
     QT_TRANSLATE_NOOP3("gatehold", "You are not allowed to make this change", "32173")},
    {SDBLastAdministrator,
     QT_TRANSLATE_NOOP3("gatehold",
                        "At least one person at level 0 who can log in must remain",
                        "32174")},
    {SDBNotSupported,
     QT_TRANSLATE_NOOP3("gatehold", "This kind of table cannot do that", "32175")},
};

// For 16 entries, SLastDBErrorString must exceed SFirstDBErrorString by exactly 15.
static_assert(std::size(kDBErrorEntries) == SLastDBErrorString - SFirstDBErrorString + 1);
// Catches a copied database-error line whose mark still names its neighbour.
static_assert(marksNameTheirIds(kDBErrorEntries));

// A single entry whose one %s slot names the user who is the last at level 0.
constexpr Entry kAdmRefusalEntries[] = {
    {SAdmLastAdministrator,
     QT_TRANSLATE_NOOP3(
         "gatehold",
         "%s is the last user at level 0: without him nobody could administer the users",
         "32180")},
};

// One entry, so the first and last refusal constants must be equal.
static_assert(std::size(kAdmRefusalEntries)
              == SLastAdmRefusalString - SFirstAdmRefusalString + 1);
// Holds the refusal's id to the mark "32180".
static_assert(marksNameTheirIds(kAdmRefusalEntries));

// 10 entries marked 32190 to 32199; SKeysCommand is a title, the others describe what a key does.
constexpr Entry kKeysEntries[] = {
    {SKeysTitle, QT_TRANSLATE_NOOP3("gatehold", "The keys of this window", "32190")},
    {SKeysEnter, QT_TRANSLATE_NOOP3("gatehold", "to the next field; on a button, presses it", "32191")},
    {SKeysTab, QT_TRANSLATE_NOOP3("gatehold", "to the next field", "32192")},
    {SKeysBacktab, QT_TRANSLATE_NOOP3("gatehold", "to the previous field", "32193")},
    {SKeysEscape, QT_TRANSLATE_NOOP3("gatehold", "cancels and closes the window", "32194")},
    {SKeysHelp, QT_TRANSLATE_NOOP3("gatehold", "shows this list of keys", "32195")},
    {SKeysTurnPage, QT_TRANSLATE_NOOP3("gatehold", "turns to the other page", "32196")},
    {SKeysSave, QT_TRANSLATE_NOOP3("gatehold", "saves the row being edited", "32197")},
    {SKeysExit, QT_TRANSLATE_NOOP3("gatehold", "saves the row being edited and closes the window", "32198")},
    {SKeysCommand, QT_TRANSLATE_NOOP3("gatehold", "Keys", "32199")},
};

// The keys range from SFirstKeysString to SLastKeysString must cover exactly these 10 entries.
static_assert(std::size(kKeysEntries) == SLastKeysString - SFirstKeysString + 1);
// Each key description's id must equal its mark.
static_assert(marksNameTheirIds(kKeysEntries));

// A single entry, marked 32220, without a %s slot.
constexpr Entry kServerRefusalEntries[] = {
    {SDBConnectionRefused,
     QT_TRANSLATE_NOOP3("gatehold", "The server refused the connection, for the reason below",
                        "32220")},
};

// One entry, so the first and last server-refusal constants must be equal.
static_assert(std::size(kServerRefusalEntries)
              == SLastServerRefusalString - SFirstServerRefusalString + 1);
// Holds the server refusal's id to its mark.
static_assert(marksNameTheirIds(kServerRefusalEntries));

// 14 entries marked 32250 to 32263; the first two carry a %s slot for a number of characters and
// SPasswordExpiresSoon one for a number of days.
constexpr Entry kPasswordPolicyEntries[] = {
    {SPasswordTooShort,
     QT_TRANSLATE_NOOP3("gatehold", "The password must have at least %s characters", "32250")},
    {SPasswordTooLong,
     QT_TRANSLATE_NOOP3("gatehold", "The password may have at most %s characters", "32251")},
    {SPasswordHoldsName,
     QT_TRANSLATE_NOOP3("gatehold",
                        "The password is little more than the user name or the real name: choose one that those who know the person cannot guess",
                        "32252")},
    {SPasswordCommon,
     QT_TRANSLATE_NOOP3("gatehold",
                        "The password is in a list of common passwords, which are tried first: choose another one (a few unrelated words, for example)",
                        "32253")},
    {SPasswordTooSimple,
     QT_TRANSLATE_NOOP3("gatehold",
                        "The password is too simple (a sequence, a pattern or too few different characters)",
                        "32254")},
    {SPasswordCheckUnavailable,
     QT_TRANSLATE_NOOP3("gatehold",
                        "The list of common passwords cannot be read, so no new password can be checked: tell your administrator",
                        "32255")},
    {SPasswordIsTemporary,
     QT_TRANSLATE_NOOP3("gatehold",
                        "Your password was given to you by someone else: choose a new one of your own before you go on",
                        "32256")},
    {SPasswordSameAsTemporary,
     QT_TRANSLATE_NOOP3("gatehold", "The new password must differ from the one you were given",
                        "32257")},
    {SAdmTemporaryPassword,
     QT_TRANSLATE_NOOP3("gatehold", "&Temporary", "32258")},
    {SPasswordExpired,
     QT_TRANSLATE_NOOP3("gatehold", "Your password has expired: choose a new one before you go on",
                        "32259")},
    {SPasswordExpiresSoon,
     QT_TRANSLATE_NOOP3("gatehold", "Days left before your password expires: %s. Change it now?",
                        "32260")},
    {SPasswordChangeNow, QT_TRANSLATE_NOOP3("gatehold", "&Change now", "32261")},
    {SPasswordChangeLater, QT_TRANSLATE_NOOP3("gatehold", "&Later", "32262")},
    {SPasswordSameAsCurrent,
     QT_TRANSLATE_NOOP3("gatehold", "The new password must differ from the current one",
                        "32263")},
};

// For 14 entries, SLastPasswordPolicyString must exceed SFirstPasswordPolicyString by 13.
static_assert(std::size(kPasswordPolicyEntries)
              == SLastPasswordPolicyString - SFirstPasswordPolicyString + 1);
// Each password-policy id must equal its mark, so SPasswordSameAsCurrent is 32263.
static_assert(marksNameTheirIds(kPasswordPolicyEntries));

// Three entries marked 32270 to 32272; only the first has a %s slot.
constexpr Entry kSignOnEntries[] = {
    {SSignOnRefused,
     QT_TRANSLATE_NOOP3("gatehold", "You could not be signed on with your Kerberos ticket: %s",
                        "32270")},
    {SPasswordIsDirectorys,
     QT_TRANSLATE_NOOP3("gatehold",
                        "Your password is the one your office's directory keeps: change it where you change the password you log in to your computer with",
                        "32271")},
    {SAdmPasswordIsDirectorys,
     QT_TRANSLATE_NOOP3("gatehold",
                        "This person's password is the one the office's directory keeps: it is changed there",
                        "32272")},
};

// The sign-on range must cover exactly these three entries.
static_assert(std::size(kSignOnEntries) == SLastSignOnString - SFirstSignOnString + 1);
// Each sign-on id must equal its mark.
static_assert(marksNameTheirIds(kSignOnEntries));

// The table joins the process-wide one when the library is loaded.
[[maybe_unused]] const bool registered = [] {
    // Runs once, during the static initialization of this library. Only the text goes to
    // RegisterString; the id string has served lupdate and the checks. Since each array's ids
    // equal their marks and the arrays' mark ranges do not overlap, no id is registered twice.
    for (const Entry &e : kEntries)
        RegisterString(e.id, e.message.text);
    // The lockout entry follows the general texts.
    for (const Entry &e : kLockoutEntries)
        RegisterString(e.id, e.message.text);
    // Navigation, shortcut and message-box texts.
    for (const Entry &e : kAccessEntries)
        RegisterString(e.id, e.message.text);
    // Database error texts, none with a slot to fill.
    for (const Entry &e : kDBErrorEntries)
        RegisterString(e.id, e.message.text);
    // The refusal to remove the last level-0 user.
    for (const Entry &e : kAdmRefusalEntries)
        RegisterString(e.id, e.message.text);
    // Registered before kKeysEntries, out of declaration order; their ids do not overlap.
    for (const Entry &e : kServerRefusalEntries)
        RegisterString(e.id, e.message.text);
    // The descriptions of keys and the title of their list.
    for (const Entry &e : kKeysEntries)
        RegisterString(e.id, e.message.text);
    // Password-policy texts, several with slots for numbers.
    for (const Entry &e : kPasswordPolicyEntries)
        RegisterString(e.id, e.message.text);
    // Sign-on texts, registered last.
    for (const Entry &e : kSignOnEntries)
        RegisterString(e.id, e.message.text);
    // The value is never read, hence [[maybe_unused]]; the registration done by the loops is the
    // point.
    return true;
}();

} // namespace

} // namespace gatehold
