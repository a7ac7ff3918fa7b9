// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// Server URIs come from settings files, command lines and descriptions. Each
// reader takes any text without a crash, and what messages show of a URI
// never holds a password that the URI held.

#include "ServerUri.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void fail(const char *what, std::string_view uri)
{
    std::fprintf(stderr, "%s: %.*s\n", what, int(uri.size()), uri.data());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view uri(reinterpret_cast<const char *>(data), size);
    const bool isUri = gatehold::IsServerUri(uri);
    const bool readable = gatehold::IsServerUriReadable(uri);
    const std::vector<std::string> passwords = gatehold::ServerUriPasswords(uri);
    const std::string shown = gatehold::ServerUriWithoutPassword(uri);
    gatehold::ServerUriUser(uri);
    if (!isUri && !passwords.empty())
        fail("passwords found in what is no URI", uri);
    // Hidden is hidden: what is shown has no password libpq would find.
    if (!gatehold::ServerUriPasswords(shown).empty())
        fail("a password is left in the URI as shown", uri);
    if (readable) {
        const std::string login = gatehold::ServerUriWithLogin(uri, "fuzz user", "fuzz:pw");
        if (gatehold::IsServerUriReadable(login) && gatehold::ServerUriUser(login) != "fuzz user")
            fail("the login given is not the one the URI names", uri);
    }
    return 0;
}
