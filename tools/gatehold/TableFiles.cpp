// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "TableFiles.h"

#include "Commands.h"
#include "ServerUris.h"

#include <Exceptions.h>
#include <TableFile.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gatehold::tool {

namespace {

namespace fs = std::filesystem;

std::string reason(int error)
{
    if (error == EACCES || error == EPERM)
        return "permission denied";
    std::string text = std::strerror(error); // "Read-only file system"
    if (!text.empty())
        text[0] = char(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

// Whether this process may use `path` in `mode` (R_OK, W_OK, X_OK), as the
// kernel decides it for its effective user: ACLs, capabilities, a file
// system mounted read-only. Sets `error` when not.
bool allows(const fs::path &path, int mode, int &error)
{
    // AT_EACCESS makes the kernel check the effective user and group IDs, not the real ones that
    // plain access() uses, so a setuid run is judged as it will actually open the file.
    if (::faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) == 0)
        return true;
    error = errno;
    return false;
}

bool isDirectory(const fs::path &path)
{
    struct stat status;
    // stat follows symbolic links, so a link to a directory counts as one; a path that cannot be
    // looked at is reported as no directory.
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string verb(FileUse use)
{
    switch (use) {
    case FileUse::Read: return "read";
    case FileUse::Change: return "change";
    case FileUse::Create: return "create";
    }
    return {};
}

// "permission denied on the file"; other reasons, such as a file system
// mounted read-only, are not about one file or directory.
[[noreturn]] void refuse(const std::string &fileName, FileUse use, int error,
                         const std::string &on)
{
    // Only a permission error gets the place appended, e.g. "cannot read 'u.db': permission denied
    // on the file"; EROFS gives "cannot change 'u.db': read-only file system" with nothing after
    // it.
    const bool denied = error == EACCES || error == EPERM;
    throw std::runtime_error("cannot " + verb(use) + " '" + fileName + "': " + reason(error)
                             + (denied ? " on " + on : std::string()));
}

std::string theDirectory(const fs::path &directory)
{
    // An empty path means the file name had no directory part, so the file sits in the working
    // directory.
    return directory.empty() ? std::string("the current directory")
                             : "the directory '" + directory.string() + "'";
}

// Each directory on the way to the file must let this process look in it.
void checkWay(const std::string &fileName, FileUse use)
{
    const fs::path file(fileName);
    fs::path directory;
    // Every element but the last is a directory to enter: for "/srv/t/u.db" the loop checks "/",
    // then "/srv", then "/srv/t", and never the file name itself.
    for (auto part = file.begin(); part != file.end() && std::next(part) != file.end(); ++part) {
        directory /= *part;
        // What is not there, or not a directory, the caller names.
        if (!isDirectory(directory))
            return;
        int error = 0;
        if (!allows(directory, X_OK, error))
            refuse(fileName, use, error, theDirectory(directory));
    }
}

} // namespace

// Digits build the mode in base 8: "640" gives 6*64+4*8+0 = 0640, which has owner read and write
// and nothing for others, so it is taken. "400" fails the owner check, and "1600" passes the digit
// loop as 01600 but exceeds 0777.
unsigned ParseFileMode(std::string_view given)
{
    const std::string shown = "--mode '" + std::string(given) + "'";
    unsigned mode = 0;
    // At most four octal digits keep the value at or below 07777, so the accumulation cannot
    // overflow.
    if (given.empty() || given.size() > 4)
        throw UsageError(shown + " is not an octal mode such as 600 or 0660");
    for (const char c : given) {
        if (c < '0' || c > '7')
            throw UsageError(shown + " is not an octal mode such as 600 or 0660");
        mode = mode * 8 + unsigned(c - '0');
    }
    if (mode > 0777)
        throw UsageError(shown + ": only permission bits (at most 0777) are taken");
    if ((mode & 0600) != 0600)
        throw UsageError(shown + ": the owner must be able to read and write the table");
    // Whoever reads a table can try passwords against it at leisure, and
    // whoever writes it administers its users: a group is as far as it goes.
    if (mode & 0007)
        throw UsageError(shown + " gives every local account access to the table; share it"
                                 " with a group instead (as 660)");
    return mode;
}

std::string OpenToOthers(const std::string &fileName)
{
    struct stat status;
    if (::stat(fileName.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return {};
    const bool readable = status.st_mode & S_IROTH;
    const bool writable = status.st_mode & S_IWOTH;
    // S_IRWXO also holds the execute bit: a file at 0601 is neither readable nor writable by
    // others, and is reported as "open".
    if (!(status.st_mode & S_IRWXO))
        return {};
    const std::string what = readable && writable ? "readable and writable"
                             : readable           ? "readable"
                             : writable           ? "writable"
                                                  : "open";
    return what + " by every local account: chmod 600 " + fileName;
}

// A name ending in "/" has an empty filename. has_extension looks only at the last component: "u"
// becomes "u.db", "u.sqlite" stays as typed, "a.b/u" becomes "a.b/u.db", and ".hidden" (a stem,
// not an extension) becomes ".hidden.db".
std::string TableFileNamed(std::string_view given)
{
    const fs::path path(given);
    const fs::path name = path.filename();
    if (name.empty() || name == "." || name == "..")
        throw UsageError("'" + std::string(given) + "' does not name a file");
    return path.has_extension() ? std::string(given) : std::string(given) + ".db";
}

NamedTable TableNamed(std::string_view given, std::optional<std::string_view> table,
                      std::string_view tableOption)
{
    // The empty check comes first, so an empty table option is refused the same way whether
    // `given` is a file or a server URI.
    if (table && table->empty())
        throw UsageError(std::string(tableOption) + ": a table name cannot be empty");
    if (IsServerLocation(std::string(given))) {
        const TTableLocation location{std::string(given), std::string(table.value_or("users"))};
        return {location, HidePasswords(TableDisplayName(location)), true};
    }
    if (table)
        throw UsageError(std::string(tableOption) + " names a table on a server; '"
                         + std::string(given) + "' is a table file, not a server's URI");
    const std::string fileName = TableFileNamed(given);
    return {TableFileLocation(fileName), fileName, false};
}

// Only the library's Exception is rewritten; any other exception leaves work() as it was thrown.
int OnTables(std::initializer_list<const NamedTable *> tables, const std::function<int()> &work)
{
    try {
        return work();
    } catch (const Exception &e) {
        std::string message = e.Message();
        for (const NamedTable *table : tables) {
            if (table->onServer) {
                // A login that was asked for is in the URI now; messages
                // name the table as the command line did.
                const std::string shown =
                    "'" + HidePasswords(TableDisplayName(table->location)) + "'";
                const std::string named = "'" + table->name + "'";
                // The search restarts after the inserted text, so a replacement that contains the
                // searched text is not matched again and the loop ends.
                if (shown != named)
                    for (std::size_t at = 0; (at = message.find(shown, at)) != std::string::npos;
                         at += named.size())
                        message.replace(at, shown.size(), named);
                continue;
            }
            const fs::path file(table->name);
            // This rebuilds the name the library reports for the file, using "." as the directory
            // when none was typed, so that "'./u.db'" can be turned back into "'u.db'".
            const std::string opened = TableFileName(
                file.has_parent_path() ? file.parent_path().string() : ".",
                file.filename().string());
            const std::string from = "'" + opened + "'";
            const std::string to = "'" + table->name + "'";
            if (from != to)
                for (std::size_t at = 0; (at = message.find(from, at)) != std::string::npos;
                     at += to.size())
                    message.replace(at, from.size(), to);
        }
        // The message leaves as std::runtime_error; callers see the text, not the library's
        // exception type or error code.
        throw std::runtime_error(message);
    }
}

void CheckPermissions(const std::string &fileName, FileUse use)
{
    checkWay(fileName, use);
    const fs::path directory = fs::path(fileName).parent_path();
    const fs::path here = directory.empty() ? fs::path(".") : directory;
    int error = 0;
    if (use == FileUse::Create) {
        // A missing parent directory is skipped here, so opening the file reports it as not
        // existing instead of as a permission problem.
        if (isDirectory(here) && !allows(here, W_OK, error))
            refuse(fileName, use, error, theDirectory(directory));
        return;
    }
    struct stat status;
    // A missing or non-regular file passes silently; opening it later reports what is wrong.
    if (::stat(fileName.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return;
    if (!allows(fileName, R_OK, error))
        refuse(fileName, use, error, "the file");
    // Read needs only R_OK. Change also needs the file writable and, last, its directory, since a
    // journal file is created beside it.
    if (use == FileUse::Read)
        return;
    if (!allows(fileName, W_OK, error))
        refuse(fileName, use, error, "the file");
    if (!allows(here, W_OK, error))
        refuse(fileName, use, error,
               theDirectory(directory) + ", where a change keeps its journal file");
}

} // namespace gatehold::tool
