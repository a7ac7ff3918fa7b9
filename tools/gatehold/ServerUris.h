#pragma once

// PostgreSQL connection URIs on the command line, and the passwords they may
// hold: nothing the tool prints may show one.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gatehold::tool {

// The passwords that a libpq URI holds, as they are written in it: after
// "user:" in its user part (read as libpq reads it, up to the first "@"
// before any "/"), and the value of each parameter whose name, once
// percent-decoded, is "password". None for anything but a URI.
std::vector<std::string> PasswordsIn(std::string_view uri);

// Takes note of the passwords in the URIs among `words`, for HidePasswords.
void NotePasswordsIn(std::span<const std::string_view> words);

// `text` with every password noted where it stands as a part of a URI
// (between ":" or "=" and "@", "&", "#" or the end) or as a quoted token, as
// libpq quotes a part of a URI it cannot read, shown as "***".
std::string HidePasswords(std::string text);

} // namespace gatehold::tool
