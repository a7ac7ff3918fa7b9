#pragma once

// Table files named on the command line: which file a name means, how the
// messages name it, and what they say when its permissions are in the way.

#include <functional>
#include <string>
#include <string_view>

namespace gatehold::tool {

// The file that the component opens for `given`: the words as typed, with
// ".db" when the name has no extension. Every message names the file so,
// "u.db" as "u.db" and "./u.db" as "./u.db". Raises UsageError when `given`
// names a directory by its form ("dir/", ".", "..").
std::string TableFileNamed(std::string_view given);

// Runs `work` on the table file `fileName`. The library names a file that
// it opens through its directory as "DIR/NAME" ("./u.db" for "u.db"); its
// errors come out naming the file as the command line did.
int OnTableFile(const std::string &fileName, const std::function<int()> &work);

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

} // namespace gatehold::tool
