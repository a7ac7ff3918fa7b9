// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "Gateholdres.h"

#include "Strings.h"

#include <string_view>

namespace gatehold {

namespace {

struct Entry {
    int id;
    std::string_view text;
};

// "&" marks a label's accelerator; "%s" is filled by FmtStr.
constexpr Entry kEntries[] = {
    {SMissingTableName, "Missing property TableName in %s"},
    {SMissingTableDir, "Missing property Tabledir in %s"},
    {SCannotOpenTable, "Could not open table %s in %s"},
    {SInvalidPassword, "Invalid password"},
    {SInvalidUserName, "Invalid user name"},
    {SPasswordChanged, "Password changed"},
    {SPasswordNotChanged, "It was not possible to change password"},
    {SPasswordsDiffer, "Password for conference differs of the first"},
    {SNewUserCreated, "New user has been created"},
    {SUserAlreadyExists, "User already exists"},
    {SCannotAddUser, "Imposible to add new user"},
    {SConfirmDeleteUser, "You want really eliminate user %s ?"},
    {SUserDeleted, "User was eliminated"},
    {SConfirmPasswordCaption, "Confirm"},
    {SChangePasswordCaption, "Change Password"},
    {SConfirmCancelPassword, "You want to cancel the change of password ?"},
    {SNewUserCaption, "New User"},
    {SNewUserUserName, "Enter the new &user name"},
    {SNewUserPassword, "Enter the &password"},
    {SNewUserPasswordAgain, "Enter the &password again"},
    {SNewUserRealName, "Enter the &real name of the new user"},
    {SNewUserOk, "Ok"},
    {SNewUserCancel, "Cancel"},
    {SAdmCaption, "Users Administration"},
    {SAdmIndex, "&Index"},
    {SAdmColUserName, "User Name"},
    {SAdmColRealName, "Real Name"},
    {SAdmColPassword, "Password (Encrypted)"},
    {SAdmColUserId, "Code"},
    {SAdmColAccess, "Access Level"},
    {SAdmTabUsersData, "Users' Data"},
    {SAdmTabUsersList, "Users' List"},
    {SAdmUserName, "User Name"},
    {SAdmRealName, "Real Name"},
    {SAdmPassword, "Password (Encrypted)"},
    {SAdmNewPassword, "New Password (Decrypted)"},
    {SAdmUserId, "Code"},
    {SAdmAccessLevel, "Access Level"},
    {SAdmChangePassword, "Change Password"},
    {SAdmNewUser, "New User"},
    {SAdmChangeData, "Change Data"},
    {SAdmChangeAccess, "Change Access"},
    {SAdmDeleteUser, "Delete User"},
    {SAdmAccessLevels, "Access Levels"},
    {SAdmExit, "Exit"},
    {SLoginCaption, "Access to the system"},
    {SLoginUserName, "Enter your user &name:"},
    {SLoginPassword, "Enter your &password"},
    {SLoginOk, "Ok"},
    {SLoginCancel, "Cancel"},
    {SChngPwdCaption, "Changing Password"},
    {SChngPwdOldPassword, "Enter your old &password:"},
    {SChngPwdNewPassword, "Enter your &new password"},
    {SChngPwdPasswordAgain, "Enter your new password &again"},
    {SChngPwdOk, "Ok"},
    {SChngPwdCancel, "Cancel"},
    {SAdmByUserName, "by User Name"},
    {SAdmByRealName, "by Real Name"},
    {SAdmByAccessLevel, "by Access Level"},
    {SAdmLevel, "Level"},
    {SAdmNoAccess, "No Access"},
};

static_assert(std::size(kEntries) == SLastString - SFirstString + 1);

const Entry kLockoutEntries[] = {
    {SUserLockedOut, "Too many failed logins for this user name: try again in %s minute(s)"},
};

static_assert(std::size(kLockoutEntries) == SLastLockoutString - SFirstLockoutString + 1);

const Entry kAccessEntries[] = {
    {SNavFirst, "First record"},
    {SNavPrior, "Prior record"},
    {SNavNext, "Next record"},
    {SNavLast, "Last record"},
    {SRevealPassword, "Show the typed password"},
    {SShortcutHint, "%s (%s)"},
    {SShortcutDescription, "Shortcut: %s"},
    {SMsgWarning, "Warning"},
    {SMsgError, "Error"},
    {SMsgInformation, "Information"},
    {SMsgConfirm, "Confirm"},
    {SMsgYes, "&Yes"},
    {SMsgNo, "&No"},
    {SMsgOk, "OK"},
    {SMsgCancel, "Cancel"},
};

static_assert(std::size(kAccessEntries) == SLastAccessString - SFirstAccessString + 1);

// The table joins the process-wide one when the library is loaded.
[[maybe_unused]] const bool registered = [] {
    for (const Entry &e : kEntries)
        RegisterString(e.id, e.text);
    for (const Entry &e : kLockoutEntries)
        RegisterString(e.id, e.text);
    for (const Entry &e : kAccessEntries)
        RegisterString(e.id, e.text);
    return true;
}();

} // namespace

} // namespace gatehold
