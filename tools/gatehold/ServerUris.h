// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// PostgreSQL connection URIs on the command line, and the passwords they may
// hold: nothing the tool prints may show one.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gatehold::tool {

// Takes note of the passwords and other secrets (sslpassword) in the URIs
// among `words`, as they are written there, for HidePasswords.
void NotePasswordsIn(std::span<const std::string_view> words);
// Notes a password typed at a prompt, so that no message shows it either.
void NotePassword(std::string password);

// `text` with every password noted where it stands as a part of a URI
// (between ":" or "=" and "@", "&", "#" or the end) or as a quoted token, as
// libpq quotes a part of a URI it cannot read, shown as "***".
std::string HidePasswords(std::string text);

} // namespace gatehold::tool
