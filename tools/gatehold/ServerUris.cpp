#include "ServerUris.h"

#include "Commands.h"

#include <TableFile.h>

#include <algorithm>

namespace gatehold::tool {

namespace {

std::vector<std::string> &noted()
{
    static std::vector<std::string> passwords;
    return passwords;
}

// As libpq decodes a parameter's name; a bad escape is kept as written.
std::string percentDecoded(std::string_view text)
{
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0
            && HexDigit(text[i + 2]) >= 0) {
            decoded += char(HexDigit(text[i + 1]) << 4 | HexDigit(text[i + 2]));
            i += 2;
            continue;
        }
        decoded += text[i];
    }
    return decoded;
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

std::vector<std::string> PasswordsIn(std::string_view uri)
{
    std::vector<std::string> passwords;
    if (!IsServerLocation(std::string(uri)))
        return passwords;
    const std::size_t start = uri.find("://") + 3;
    // libpq reads a user part when an "@" comes before any "/", whatever
    // else stands between.
    const std::size_t mark = uri.find_first_of("@/", start);
    if (mark != std::string_view::npos && uri[mark] == '@') {
        const std::size_t colon = uri.find(':', start);
        if (colon < mark && colon + 1 < mark)
            passwords.emplace_back(uri.substr(colon + 1, mark - colon - 1));
    }
    const std::size_t query = uri.find('?', mark == std::string_view::npos ? start : mark + 1);
    if (query == std::string_view::npos)
        return passwords;
    for (std::size_t from = query + 1; from <= uri.size();) {
        const std::size_t end = std::min(uri.find('&', from), uri.size());
        const std::string_view part = uri.substr(from, end - from);
        const std::size_t equals = part.find('=');
        if (equals != std::string_view::npos && equals + 1 < part.size()
            && percentDecoded(part.substr(0, equals)) == "password")
            passwords.emplace_back(part.substr(equals + 1));
        from = end + 1;
    }
    return passwords;
}

void NotePasswordsIn(std::span<const std::string_view> words)
{
    for (const std::string_view word : words)
        for (std::string &password : PasswordsIn(word))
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
