// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "ServerUri.h"

#include "pg/LibPq_p.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

// libpq's URI layout, which the parts below follow:
//   scheme://[user[:password]@][host[:port][,...]][/dbname][?name=value[&...]]
// Whether the whole can be read, what a parameter's name decodes to and
// whether a password is left are libpq's own answers (PQconninfoParse);
// only where the parts stand is found here, by libpq's rules, so that a
// password is found as written even in a URI that libpq cannot read.

namespace gatehold {

namespace {

constexpr std::size_t npos = std::string_view::npos;
constexpr std::string_view kSchemes[] = {"postgresql://", "postgres://"};

struct OptionsFree {
    void operator()(PQconninfoOption *options) const noexcept { libpq::PQconninfoFree(options); }
};
using Options = std::unique_ptr<PQconninfoOption, OptionsFree>;

// What libpq reads from `conninfo`; none when it cannot read it. Its
// complaint is dropped unread: it quotes the part it could not read.
Options read(const std::string &conninfo)
{
    // libpq reads up to a zero byte, and what follows one (a password, a
    // login given after the URI) would be dropped or kept unseen: such a
    // text is no URI libpq can read.
    if (conninfo.find('\0') != std::string::npos)
        return Options(nullptr);
    char *error = nullptr;
    Options options(libpq::PQconninfoParse(conninfo.c_str(), &error));
    libpq::PQfreemem(error);
    return options;
}

// The value libpq read for `keyword`; null when none was given.
const char *valueOf(const Options &options, const char *keyword)
{
    for (const PQconninfoOption *o = options.get(); o->keyword; ++o)
        if (std::strcmp(o->keyword, keyword) == 0)
            return o->val;
    return nullptr;
}

// A parameter's name with its %-escapes decoded by libpq, which decodes
// names and values alike: given as a value, any name is read. The empty path
// before it keeps an "@" in it from ending a user part. None when libpq
// cannot decode it.
std::optional<std::string> decodedName(std::string_view name)
{
    const Options options = read("postgresql:///?dbname=" + std::string(name));
    if (!options)
        return std::nullopt;
    const char *value = valueOf(options, "dbname");
    return std::string(value ? value : "");
}

bool isSecretName(std::string_view name)
{
    std::string lower(name);
    for (char &c : lower)
        c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower.find("password") != std::string::npos;
}

// Whether libpq found a secret in what it read.
bool holdsSecret(const Options &options)
{
    for (const PQconninfoOption *o = options.get(); o->keyword; ++o)
        if (isSecretName(o->keyword) && o->val && *o->val)
            return true;
    return false;
}

std::size_t schemeLength(std::string_view text)
{
    for (const std::string_view scheme : kSchemes)
        if (text.starts_with(scheme))
            return scheme.size();
    return 0;
}

struct Layout {
    std::size_t scheme = 0;   // the length of "postgresql://"; 0 for anything but a URI
    std::size_t colon = npos; // the ":" before the user part's password
    std::size_t at = npos;    // the "@" that ends the user part
    std::size_t query = npos; // the "?" before the parameters
};

Layout layoutOf(std::string_view uri)
{
    Layout layout;
    layout.scheme = schemeLength(uri);
    if (layout.scheme == 0)
        return layout;
    std::size_t host = layout.scheme;
    // A user part ends at the first "@" before any "/", whatever else stands
    // between (a "?" too); its password follows its first ":".
    if (const std::size_t mark = uri.find_first_of("@/", host); mark != npos && uri[mark] == '@') {
        layout.at = mark;
        if (const std::size_t colon = uri.find(':', host); colon < mark)
            layout.colon = colon;
        host = mark + 1;
    }
    // The parameters follow the first "?" after it, but for one inside the
    // brackets of an IPv6 address that starts a host.
    for (std::size_t i = host; i < uri.size(); ++i) {
        if (uri[i] == '[' && (i == host || uri[i - 1] == ',')) {
            if ((i = uri.find(']', i)) == npos)
                break;
        } else if (uri[i] == '?') {
            layout.query = i;
            break;
        } else if (uri[i] == '/') {
            layout.query = uri.find('?', i);
            break;
        }
    }
    return layout;
}

struct Parameter {
    std::string_view text;           // "name=value" as written
    std::optional<std::string> name; // decoded; none when libpq cannot decode it
    std::string_view value;          // as written, after the first "="

    bool isPassword() const { return name == "password"; }
    // A password of any kind: the server's, or the client key's
    // (sslpassword); any name that holds "password", in any case.
    bool isSecret() const { return name && isSecretName(*name); }
};

// The parameters as libpq splits them: at each "&", a name up to the first
// "=" and a value after it.
std::vector<Parameter> parametersOf(std::string_view uri, const Layout &layout)
{
    std::vector<Parameter> parameters;
    if (layout.query == npos)
        return parameters;
    for (std::size_t from = layout.query + 1; from <= uri.size();) {
        const std::size_t end = std::min(uri.find('&', from), uri.size());
        const std::string_view text = uri.substr(from, end - from);
        const std::size_t equals = text.find('=');
        parameters.push_back({text, decodedName(text.substr(0, equals)),
                              equals == npos ? std::string_view() : text.substr(equals + 1)});
        from = end + 1;
    }
    return parameters;
}

} // namespace

bool IsServerUri(std::string_view text)
{
    return schemeLength(text) != 0;
}

bool IsServerUriReadable(std::string_view uri)
{
    return IsServerUri(uri) && read(std::string(uri));
}

std::vector<std::string> ServerUriPasswords(std::string_view uri)
{
    std::vector<std::string> passwords;
    const Layout layout = layoutOf(uri);
    if (layout.colon != npos && layout.colon + 1 < layout.at)
        passwords.emplace_back(uri.substr(layout.colon + 1, layout.at - layout.colon - 1));
    for (const Parameter &parameter : parametersOf(uri, layout))
        if (parameter.isPassword() && !parameter.value.empty())
            passwords.emplace_back(parameter.value);
    return passwords;
}

std::vector<std::string> ServerUriSecrets(std::string_view uri)
{
    std::vector<std::string> secrets;
    const Layout layout = layoutOf(uri);
    if (layout.colon != npos && layout.colon + 1 < layout.at)
        secrets.emplace_back(uri.substr(layout.colon + 1, layout.at - layout.colon - 1));
    for (const Parameter &parameter : parametersOf(uri, layout))
        if (parameter.isSecret() && !parameter.value.empty())
            secrets.emplace_back(parameter.value);
    return secrets;
}

std::string ServerUriWithoutPassword(std::string_view uri)
{
    const Layout layout = layoutOf(uri);
    std::string shown(uri.substr(0, layout.query));
    if (layout.colon != npos)
        shown.erase(layout.colon, layout.at - layout.colon);
    std::string kept;
    for (const Parameter &parameter : parametersOf(uri, layout))
        if (!parameter.text.empty() && parameter.name && !parameter.isSecret())
            kept += (kept.empty() ? "" : "&") + std::string(parameter.text);
    if (!kept.empty())
        shown += "?" + kept;
    const Options options = read(shown);
    if (!options || holdsSecret(options))
        return layout.scheme != 0 ? std::string(uri.substr(0, layout.scheme))
                                  : std::string(kSchemes[0]);
    return shown;
}

std::string ServerUriUser(std::string_view uri)
{
    const Options options = read(std::string(uri));
    const char *user = options ? valueOf(options, "user") : nullptr;
    return user ? user : "";
}

std::string ServerUriWithLogin(std::string_view uri, std::string_view user,
                               std::string_view password)
{
    // Every byte but the unreserved ones escaped, as a parameter's value.
    const auto escaped = [](std::string_view text) {
        static const char kHex[] = "0123456789ABCDEF";
        std::string out;
        for (const char c : text) {
            const auto u = static_cast<unsigned char>(c);
            if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')
                || u == '-' || u == '.' || u == '_' || u == '~') {
                out += c;
            } else {
                out += '%';
                out += kHex[u >> 4];
                out += kHex[u & 15];
            }
        }
        return out;
    };
    const Layout layout = layoutOf(uri);
    std::string result(uri);
    result += layout.query == npos ? "?" : (uri.back() == '?' || uri.back() == '&' ? "" : "&");
    return result + "user=" + escaped(user) + "&password=" + escaped(password);
}

} // namespace gatehold
