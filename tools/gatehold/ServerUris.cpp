// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "ServerUris.h"

#include <ServerUri.h>

namespace gatehold::tool {

namespace {

// One list shared by the whole process, made on first use and only ever added to. Every
// HidePasswords call checks each password noted so far.
std::vector<std::string> &noted()
{
    static std::vector<std::string> passwords;
    return passwords;
}

bool opensPassword(char c)
{
    return c == ':' || c == '=' || c == '"';
}

bool closesPassword(char c)
{
    return c == '@' || c == '&' || c == '#' || c == '"';
}

} // namespace

void NotePasswordsIn(std::span<const std::string_view> words)
{
    for (const std::string_view word : words)
        for (std::string &password : ServerUriSecrets(word))
            noted().push_back(std::move(password));
}

void NotePassword(std::string password)
{
    if (!password.empty())
        noted().push_back(std::move(password));
}

std::string HidePasswords(std::string text)
{
    constexpr std::string_view hidden = "***";
    for (const std::string &password : noted())
        for (std::size_t at = 0; (at = text.find(password, at)) != std::string::npos;) {
            const std::size_t end = at + password.size();
            if (at > 0 && opensPassword(text[at - 1])
                && (end == text.size() || closesPassword(text[end]))) {
                text.replace(at, password.size(), hidden);
                at += hidden.size();
            } else {
                ++at;
            }
        }
    return text;
}

} // namespace gatehold::tool
