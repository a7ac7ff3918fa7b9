// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include <DBErrors.h>
#include <Gateholdres.h>
#include <Strings.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <utility>

namespace gatehold {
namespace {

// The texts people see; a change here is a change in what they read.
const std::pair<int, const char *> kExpected[] = {
    {32000, "Missing property TableName in %s"},
    {32001, "Missing property Tabledir in %s"},
    {32002, "Could not open table %s in %s"},
    {32003, "Invalid password"},
    {32004, "Invalid user name"},
    {32005, "Password changed"},
    {32006, "It was not possible to change password"},
    {32007, "Password for conference differs of the first"},
    {32008, "New user has been created"},
    {32009, "User already exists"},
    {32010, "Imposible to add new user"},
    {32011, "You want really eliminate user %s ?"},
    {32012, "User was eliminated"},
    {32013, "Confirm"},
    {32014, "Change Password"},
    {32015, "You want to cancel the change of password ?"},
    {32016, "New User"},
    {32017, "Enter the new &user name"},
    {32018, "Enter the &password"},
    {32019, "Enter the &password again"},
    {32020, "Enter the &real name of the new user"},
    {32021, "Ok"},
    {32022, "Cancel"},
    {32023, "Users Administration"},
    {32024, "&Index"},
    {32025, "User Name"},
    {32026, "Real Name"},
    {32027, "Password (Encrypted)"},
    {32028, "Code"},
    {32029, "Access Level"},
    {32030, "Users' Data"},
    {32031, "Users' List"},
    {32032, "User Name"},
    {32033, "Real Name"},
    {32034, "Password (Encrypted)"},
    {32035, "New Password (Decrypted)"},
    {32036, "Code"},
    {32037, "Access Level"},
    {32038, "Change Password"},
    {32039, "New User"},
    {32040, "Change Data"},
    {32041, "Change Access"},
    {32042, "Delete User"},
    {32043, "Access Levels"},
    {32044, "Exit"},
    {32045, "Access to the system"},
    {32046, "Enter your user &name:"},
    {32047, "Enter your &password"},
    {32048, "Ok"},
    {32049, "Cancel"},
    {32050, "Changing Password"},
    {32051, "Enter your old &password:"},
    {32052, "Enter your &new password"},
    {32053, "Enter your new password &again"},
    {32054, "Ok"},
    {32055, "Cancel"},
    {32056, "by User Name"},
    {32057, "by Real Name"},
    {32058, "by Access Level"},
    {32059, "Level"},
    {32060, "No Access"},
};

// Checks that each id in kExpected loads exactly its text and that the range bounds are 32000 and
// 32060; a failing text is reported with its id.
TEST(StringTable, HoldsEveryTextExactly)
{
    // 61 is the number of ids from 32000 to 32060 inclusive (32060 - 32000 + 1). The ASSERT stops
    // the test before the loop if the table gains or loses an entry without this count changing
    // too.
    ASSERT_EQ(std::size(kExpected), 61u);
    for (const auto &[id, text] : kExpected)
        EXPECT_EQ(LoadStr(id), text) << id;
    EXPECT_EQ(SFirstString, 32000);
    EXPECT_EQ(SLastString, 32060);
}

// The lockout text lies outside the main range at 32120. The checks on either side show that
// unregistered ids load as an empty string.
TEST(StringTable, LockoutTextsHaveTheirOwnRange)
{
    EXPECT_EQ(SUserLockedOut, 32120);
    // FmtStr fills the text's one argument with "7", giving the minutes in the finished sentence.
    EXPECT_EQ(FmtStr(LoadStr(SUserLockedOut), {"7"}),
              "Too many failed logins for this user name: try again in 7 minute(s)");
    // 32061 is just past SLastString, and 32119 and 32121 are the ids around the lockout text.
    // Each of them must load as empty.
    for (int id : {32061, 32119, 32121})
        EXPECT_EQ(LoadStr(id), "") << id;
}

// What the error box says for each code of an engine error.
TEST(StringTable, EngineErrorTextsHaveTheirOwnRange)
{
    // The entries must follow the order of the ids, because the loop below requires entry i to
    // have id SFirstDBErrorString + i. For example, entry 0 is 32160 and entry 15 is 32175.
    const std::pair<int, const char *> expected[] = {
        {SDBKeyViolation, "Another record already has this value"},
        {SDBConstraintViolation, "The record breaks a rule of the table"},
        {SDBRecordDeleted, "The record was deleted by another user"},
        {SDBRecordChanged, "The record was changed by another user since it was read"},
        {SDBTableNotFound, "The table was not found"},
        {SDBTableExists, "The table already exists"},
        {SDBInvalidPassword, "The table's password is missing or wrong"},
        {SDBBusy, "The table is in use by another user: try again in a moment"},
        {SDBNotATable, "The file is not a table, or it is damaged"},
        {SDBRollbackPending,
         "An interrupted write must first be undone by a program that may write the table"},
        {SDBMissingField, "The table lacks a field that it needs"},
        {SDBIOError, "The table cannot be read or written"},
        {SDBLoginRefused, "The server refused the user name or the password"},
        {SDBAccessDenied, "You are not allowed to make this change"},
        {SDBLastAdministrator, "At least one person at level 0 who can log in must remain"},
        {SDBNotSupported, "This kind of table cannot do that"},
    };
    EXPECT_EQ(SFirstDBErrorString, 32160);
    EXPECT_EQ(SLastDBErrorString, 32175);
    // The 16 entries must cover the range 32160 to 32175 with no id left out.
    ASSERT_EQ(std::size(expected), std::size_t(SLastDBErrorString - SFirstDBErrorString + 1));
    for (int i = 0; i < int(std::size(expected)); ++i) {
        EXPECT_EQ(expected[i].first, SFirstDBErrorString + i);
        EXPECT_EQ(LoadStr(expected[i].first), expected[i].second) << expected[i].first;
    }
    // 32155 and 32159 lie below the range and 32176 lies just past it. All three must stay empty.
    for (int id : {32155, 32159, 32176})
        EXPECT_EQ(LoadStr(id), "") << id;
}

TEST(StringTable, TheAdministrationWindowsRefusalsHaveTheirOwnRange)
{
    // This range has a single entry, so its first and last ids are both 32180.
    EXPECT_EQ(SFirstAdmRefusalString, 32180);
    EXPECT_EQ(SLastAdmRefusalString, 32180);
    EXPECT_EQ(FmtStr(LoadStr(SAdmLastAdministrator), {"amy"}),
              "amy is the last user at level 0: without him nobody could administer the users");
    // 32176 to 32179 lie between the engine error texts and this range and must stay unused, and
    // 32181 lies just past it.
    for (int id : {32176, 32179, 32181})
        EXPECT_EQ(LoadStr(id), "") << id;
}

// A server's refusal after the password has a text of its own: never that
// of a refused password.
TEST(StringTable, TheServersRefusalsHaveTheirOwnRange)
{
    EXPECT_EQ(SFirstServerRefusalString, 32220);
    EXPECT_EQ(SLastServerRefusalString, 32220);
    EXPECT_EQ(LoadStr(SDBConnectionRefused),
              "The server refused the connection, for the reason below");
    // An engine error with code ConnectionRefused maps to this text through TextId. The error box
    // therefore shows it, not the text for a refused user name or password.
    EXPECT_EQ(EDBEngineError(TDBErrorCode::ConnectionRefused, "").TextId(), SDBConnectionRefused);
    for (int id : {32219, 32221})
        EXPECT_EQ(LoadStr(id), "") << id;
}

TEST(StringTable, NothingOutsideTheRange)
{
    // 31999 is just below SFirstString, and 32061 to 32064 are the first ids past SLastString.
    for (int id : {31999, 32061, 32062, 32063, 32064})
        EXPECT_EQ(LoadStr(id), "") << id;
}

TEST(StringTable, OnlyTheFourMessagesWithArgumentsHaveMarks)
{
    // Counts the '%' marks in each text from 32000 to 32060. A text must have marks exactly when
    // it is one of the four formatted ids, so a mark added to a plain text, or lost from one of
    // the four, fails here.
    for (int id = SFirstString; id <= SLastString; ++id) {
        const std::string text = LoadStr(id);
        const auto percents = std::count(text.begin(), text.end(), '%');
        const bool takesArguments = id == SMissingTableName || id == SMissingTableDir
                                    || id == SCannotOpenTable || id == SConfirmDeleteUser;
        EXPECT_EQ(percents > 0, takesArguments) << id << ": " << text;
    }
}

TEST(StringTable, FilledMessages)
{
    EXPECT_EQ(FmtStr(LoadStr(SMissingTableName), {"Gatehold1"}),
              "Missing property TableName in Gatehold1");
    EXPECT_EQ(FmtStr(LoadStr(SMissingTableDir), {"Gatehold1"}),
              "Missing property Tabledir in Gatehold1");
    // The two arguments fill the marks in order: the table name first, then the directory.
    EXPECT_EQ(FmtStr(LoadStr(SCannotOpenTable), {"users", "/srv/data/"}),
              "Could not open table users in /srv/data/");
    // The blank before the question mark stays.
    EXPECT_EQ(FmtStr(LoadStr(SConfirmDeleteUser), {"joe"}), "You want really eliminate user joe ?");
}

// SLoginOk, SNewUserOk and SChngPwdOk all read "Ok". Overwriting one of them must leave the other
// two as they are, which shows each id keeps its own entry.
TEST(StringTable, EqualTextsAreSeparateEntries)
{
    const std::string original = LoadStr(SLoginOk);
    RegisterString(SLoginOk, "Enter");
    EXPECT_EQ(LoadStr(SLoginOk), "Enter");
    EXPECT_EQ(LoadStr(SNewUserOk), "Ok");
    EXPECT_EQ(LoadStr(SChngPwdOk), "Ok");
    // Puts the original text back so that later tests in the same process read the table
    // unchanged. The checks above are EXPECTs, so this line runs even when they fail.
    RegisterString(SLoginOk, original);
}

} // namespace
} // namespace gatehold
