// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

/// \file
/// Identifiers of the string table, each with its English text. Code that
/// shows a text fetches it with LoadStr(<identifier>) at the moment it needs
/// it, never from a literal; an application may replace an entry with
/// RegisterString.

namespace gatehold {

inline constexpr int SMissingTableName = 32000; ///< "Missing property TableName in %s"
inline constexpr int SMissingTableDir = 32001; ///< "Missing property Tabledir in %s"
inline constexpr int SCannotOpenTable = 32002; ///< "Could not open table %s in %s"
inline constexpr int SInvalidPassword = 32003; ///< "Invalid password"
inline constexpr int SInvalidUserName = 32004; ///< "Invalid user name"
inline constexpr int SPasswordChanged = 32005; ///< "Password changed"
inline constexpr int SPasswordNotChanged = 32006; ///< "It was not possible to change password"
inline constexpr int SPasswordsDiffer = 32007; ///< "Password for conference differs of the first"
inline constexpr int SNewUserCreated = 32008; ///< "New user has been created"
inline constexpr int SUserAlreadyExists = 32009; ///< "User already exists"
inline constexpr int SCannotAddUser = 32010; ///< "Imposible to add new user"
inline constexpr int SConfirmDeleteUser = 32011; ///< "You want really eliminate user %s ?"
inline constexpr int SUserDeleted = 32012; ///< "User was eliminated"
inline constexpr int SConfirmPasswordCaption = 32013; ///< "Confirm"
inline constexpr int SChangePasswordCaption = 32014; ///< "Change Password"
inline constexpr int SConfirmCancelPassword = 32015; ///< "You want to cancel the change of password ?"
inline constexpr int SNewUserCaption = 32016; ///< "New User"
inline constexpr int SNewUserUserName = 32017; ///< "Enter the new &user name"
inline constexpr int SNewUserPassword = 32018; ///< "Enter the &password"
inline constexpr int SNewUserPasswordAgain = 32019; ///< "Enter the &password again"
inline constexpr int SNewUserRealName = 32020; ///< "Enter the &real name of the new user"
inline constexpr int SNewUserOk = 32021; ///< "Ok"
inline constexpr int SNewUserCancel = 32022; ///< "Cancel"
inline constexpr int SAdmCaption = 32023; ///< "Users Administration"
inline constexpr int SAdmIndex = 32024; ///< "&Index"
inline constexpr int SAdmColUserName = 32025; ///< "User Name"
inline constexpr int SAdmColRealName = 32026; ///< "Real Name"
inline constexpr int SAdmColPassword = 32027; ///< "Password (Encrypted)"
inline constexpr int SAdmColUserId = 32028; ///< "Code"
inline constexpr int SAdmColAccess = 32029; ///< "Access Level"
inline constexpr int SAdmTabUsersData = 32030; ///< "Users' Data"
inline constexpr int SAdmTabUsersList = 32031; ///< "Users' List"
inline constexpr int SAdmUserName = 32032; ///< "User Name"
inline constexpr int SAdmRealName = 32033; ///< "Real Name"
inline constexpr int SAdmPassword = 32034; ///< "Password (Encrypted)"
inline constexpr int SAdmNewPassword = 32035; ///< "New Password (Decrypted)"
inline constexpr int SAdmUserId = 32036; ///< "Code"
inline constexpr int SAdmAccessLevel = 32037; ///< "Access Level"
inline constexpr int SAdmChangePassword = 32038; ///< "Change Password"
inline constexpr int SAdmNewUser = 32039; ///< "New User"
inline constexpr int SAdmChangeData = 32040; ///< "Change Data"
inline constexpr int SAdmChangeAccess = 32041; ///< "Change Access"
inline constexpr int SAdmDeleteUser = 32042; ///< "Delete User"
inline constexpr int SAdmAccessLevels = 32043; ///< "Access Levels"
inline constexpr int SAdmExit = 32044; ///< "Exit"
inline constexpr int SLoginCaption = 32045; ///< "Access to the system"
inline constexpr int SLoginUserName = 32046; ///< "Enter your user &name:"
inline constexpr int SLoginPassword = 32047; ///< "Enter your &password"
inline constexpr int SLoginOk = 32048; ///< "Ok"
inline constexpr int SLoginCancel = 32049; ///< "Cancel"
inline constexpr int SChngPwdCaption = 32050; ///< "Changing Password"
inline constexpr int SChngPwdOldPassword = 32051; ///< "Enter your old &password:"
inline constexpr int SChngPwdNewPassword = 32052; ///< "Enter your &new password"
inline constexpr int SChngPwdPasswordAgain = 32053; ///< "Enter your new password &again"
inline constexpr int SChngPwdOk = 32054; ///< "Ok"
inline constexpr int SChngPwdCancel = 32055; ///< "Cancel"
inline constexpr int SAdmByUserName = 32056; ///< "by User Name"
inline constexpr int SAdmByRealName = 32057; ///< "by Real Name"
inline constexpr int SAdmByAccessLevel = 32058; ///< "by Access Level"
inline constexpr int SAdmLevel = 32059; ///< "Level"
inline constexpr int SAdmNoAccess = 32060; ///< "No Access"

// Lockout and the audit trail: a range of their own.
inline constexpr int SUserLockedOut = 32120; ///< "Too many failed logins for this user name: try again in %s minute(s)"
/// The first identifier of the lockout's range.
inline constexpr int SFirstLockoutString = SUserLockedOut;
/// The last identifier of the lockout's range.
inline constexpr int SLastLockoutString = SUserLockedOut;

// What a screen reader says of controls that show no text of their own, the
// toolbar's shortcuts, and the message boxes' captions and buttons.
inline constexpr int SNavFirst = 32140; ///< "First record"
inline constexpr int SNavPrior = 32141; ///< "Prior record"
inline constexpr int SNavNext = 32142; ///< "Next record"
inline constexpr int SNavLast = 32143; ///< "Last record"
inline constexpr int SRevealPassword = 32144; ///< "Show the typed password"
inline constexpr int SShortcutHint = 32145; ///< "%s (%s)"
inline constexpr int SShortcutDescription = 32146; ///< "Shortcut: %s"
inline constexpr int SMsgWarning = 32147; ///< "Warning"
inline constexpr int SMsgError = 32148; ///< "Error"
inline constexpr int SMsgInformation = 32149; ///< "Information"
inline constexpr int SMsgConfirm = 32150; ///< "Confirm"
inline constexpr int SMsgYes = 32151; ///< "&Yes"
inline constexpr int SMsgNo = 32152; ///< "&No"
inline constexpr int SMsgOk = 32153; ///< "OK"
inline constexpr int SMsgCancel = 32154; ///< "Cancel"
/// The first identifier of the range for screen readers and message boxes.
inline constexpr int SFirstAccessString = SNavFirst;
/// The last identifier of the range for screen readers and message boxes.
inline constexpr int SLastAccessString = SMsgCancel;

// What the error box says for each code of an engine error (TDBErrorCode),
// above the engine's or the server's own words.
inline constexpr int SDBKeyViolation = 32160; ///< "Another record already has this value"
inline constexpr int SDBConstraintViolation = 32161; ///< "The record breaks a rule of the table"
inline constexpr int SDBRecordDeleted = 32162; ///< "The record was deleted by another user"
inline constexpr int SDBRecordChanged = 32163; ///< "The record was changed by another user since it was read"
inline constexpr int SDBTableNotFound = 32164; ///< "The table was not found"
inline constexpr int SDBTableExists = 32165; ///< "The table already exists"
inline constexpr int SDBInvalidPassword = 32166; ///< "The table's password is missing or wrong"
inline constexpr int SDBBusy = 32167; ///< "The table is in use by another user: try again in a moment"
inline constexpr int SDBNotATable = 32168; ///< "The file is not a table, or it is damaged"
inline constexpr int SDBRollbackPending = 32169; ///< "An interrupted write must first be undone by a program that may write the table"
inline constexpr int SDBMissingField = 32170; ///< "The table lacks a field that it needs"
inline constexpr int SDBIOError = 32171; ///< "The table cannot be read or written"
inline constexpr int SDBLoginRefused = 32172; ///< "The server refused the user name or the password"
inline constexpr int SDBAccessDenied = 32173; ///< "You are not allowed to make this change"
inline constexpr int SDBLastAdministrator = 32174; ///< "At least one person at level 0 who can log in must remain"
inline constexpr int SDBNotSupported = 32175; ///< "This kind of table cannot do that"
/// The first identifier of the engine errors' range.
inline constexpr int SFirstDBErrorString = SDBKeyViolation;
/// The last identifier of the engine errors' range.
inline constexpr int SLastDBErrorString = SDBNotSupported;

// What the administration window refuses on its own, before anything is
// written.
inline constexpr int SAdmLastAdministrator = 32180; ///< "%s is the last user at level 0: without him nobody could administer the users"
/// The first identifier of the administration window's refusals.
inline constexpr int SFirstAdmRefusalString = SAdmLastAdministrator;
/// The last identifier of the administration window's refusals.
inline constexpr int SLastAdmRefusalString = SAdmLastAdministrator;

// What each window tells of its keys (F1).
inline constexpr int SKeysTitle = 32190; ///< "The keys of this window"
inline constexpr int SKeysEnter = 32191; ///< "to the next field; on a button, presses it"
inline constexpr int SKeysTab = 32192; ///< "to the next field"
inline constexpr int SKeysBacktab = 32193; ///< "to the previous field"
inline constexpr int SKeysEscape = 32194; ///< "cancels and closes the window"
inline constexpr int SKeysHelp = 32195; ///< "shows this list of keys"
inline constexpr int SKeysTurnPage = 32196; ///< "turns to the other page"
inline constexpr int SKeysSave = 32197; ///< "saves the row being edited"
inline constexpr int SKeysExit = 32198; ///< "saves the row being edited and closes the window"
inline constexpr int SKeysCommand = 32199; ///< "Keys"
/// The first identifier of the keys' texts.
inline constexpr int SFirstKeysString = SKeysTitle;
/// The last identifier of the keys' texts.
inline constexpr int SLastKeysString = SKeysCommand;

// What a server said when it refused a connection after the password.
inline constexpr int SDBConnectionRefused = 32220; ///< "The server refused the connection, for the reason below"
/// The first identifier of the server refusals' range.
inline constexpr int SFirstServerRefusalString = SDBConnectionRefused;
/// The last identifier of the server refusals' range.
inline constexpr int SLastServerRefusalString = SDBConnectionRefused;

// Why a new password is refused (PasswordPolicy.h).
inline constexpr int SPasswordTooShort = 32250; ///< "The password must have at least %s characters"
inline constexpr int SPasswordTooLong = 32251; ///< "The password may have at most %s characters"
inline constexpr int SPasswordHoldsName = 32252; ///< "The password is little more than the user name or the real name: choose one that those who know the person cannot guess"
inline constexpr int SPasswordCommon = 32253; ///< "The password is in a list of common passwords, which are tried first: choose another one (a few unrelated words, for example)"
inline constexpr int SPasswordTooSimple = 32254; ///< "The password is too simple (a sequence, a pattern or too few different characters)"
inline constexpr int SPasswordCheckUnavailable = 32255; ///< "The list of common passwords cannot be read, so no new password can be checked: tell your administrator"
inline constexpr int SPasswordIsTemporary = 32256; ///< "Your password was given to you by someone else: choose a new one of your own before you go on"
inline constexpr int SPasswordSameAsTemporary = 32257; ///< "The new password must differ from the one you were given"
inline constexpr int SAdmTemporaryPassword = 32258; ///< "&Temporary"
inline constexpr int SPasswordExpired = 32259; ///< "Your password has expired: choose a new one before you go on"
inline constexpr int SPasswordExpiresSoon = 32260; ///< "Days left before your password expires: %s. Change it now?"
inline constexpr int SPasswordChangeNow = 32261; ///< "&Change now"
inline constexpr int SPasswordChangeLater = 32262; ///< "&Later"
inline constexpr int SPasswordSameAsCurrent = 32263; ///< "The new password must differ from the current one"
/// The first identifier of the password refusals' range.
inline constexpr int SFirstPasswordPolicyString = SPasswordTooShort;
/// The last identifier of the password refusals' range.
inline constexpr int SLastPasswordPolicyString = SPasswordSameAsCurrent;

// Signing on with the office's directory (Kerberos, LDAP).
inline constexpr int SSignOnRefused = 32270; ///< "You could not be signed on with your Kerberos ticket: %s"
inline constexpr int SPasswordIsDirectorys = 32271; ///< "Your password is the one your office's directory keeps: change it where you change the password you log in to your computer with"
inline constexpr int SAdmPasswordIsDirectorys = 32272; ///< "This person's password is the one the office's directory keeps: it is changed there"
/// The first identifier of the sign-on range.
inline constexpr int SFirstSignOnString = SSignOnRefused;
/// The last identifier of the sign-on range.
inline constexpr int SLastSignOnString = SAdmPasswordIsDirectorys;

/// The first identifier of the dialogs' range.
inline constexpr int SFirstString = SMissingTableName;
/// The last identifier of the dialogs' range.
inline constexpr int SLastString = SAdmNoAccess;

} // namespace gatehold
