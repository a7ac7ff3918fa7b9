// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// Tables named on the command line: which file or server table a name
// means, how the messages name it, and what they say when a file's
// permissions are in the way.

#include <TableFile.h>

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace gatehold::tool {

// The file that the component opens for `given`: the words as typed, with
// ".db" when the name has no extension. Every message names the file so,
// "u.db" as "u.db" and "./u.db" as "./u.db". Raises UsageError when `given`
// names a directory by its form ("dir/", ".", "..").
std::string TableFileNamed(std::string_view given);

// A users table named on the command line: a table file, or a table on a
// PostgreSQL server.
struct NamedTable {
    TTableLocation location;
    // How every message names it: the file as TableFileNamed gives it, or
    // the server's URI without its password and "#TABLE".
    std::string name;
    bool onServer = false;
};

// The table that `given` names: a FILE, or a server's URI ("postgresql://"
// or "postgres://") and `table`, the value of the option `tableOption`,
// "users" when not given. Raises UsageError for `table` with a FILE, where
// it means nothing, and for an empty one.
NamedTable TableNamed(std::string_view given, std::optional<std::string_view> table,
                      std::string_view tableOption);

// Runs `work` on `tables`. The library names a file that it opens through
// its directory as "DIR/NAME" ("./u.db" for "u.db"), and a server table by
// the URI it opened, which may carry a login asked for since; its errors
// come out naming each table as the command line did.
int OnTables(std::initializer_list<const NamedTable *> tables, const std::function<int()> &work);

enum class FileUse {
    Read,   // looking at the rows
    Change, // writing rows: the file, and a journal file beside it
    Create, // a new file in its directory
};

// Raises std::runtime_error when permissions keep `use` of the file from
// being done, naming what permission was denied on: a directory on the way
// to the file, the file, or the directory that holds it. Says nothing when
// they allow it, or when something other than permissions is wrong (no such
// file or directory): the caller, or the library, says what that is.
void CheckPermissions(const std::string &fileName, FileUse use);

// create's and copy's option for the mode of a new table file.
inline constexpr std::string_view kModeOption = "--mode";
// The mode of a new table file that `given` (octal, as chmod takes it) asks
// for: kTableFileMode when none. Raises UsageError for a mode that is not
// octal, that keeps the owner from reading and writing the file, that gives
// other accounts (not the owner, not the group) any right, or beyond 0777.
unsigned ParseFileMode(std::string_view given);

// What a file's mode lets every local account do to it, with the remedy
// ("readable by every local account: chmod 600 FILE"); empty when the file
// is its owner's and group's alone, or cannot be looked at.
std::string OpenToOthers(const std::string &fileName);

} // namespace gatehold::tool
