// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "Commands.h"

#include "Passwords.h"

#include <PasswordCipher.h>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace gatehold::tool {

namespace {

// Raises UsageError unless `args` holds exactly `n` words. Too few gives the usage line. Too many
// names the first extra word, args[n]: with n = 2 and {"encrypt", "a", "b"}, the message names
// 'b'.
void expectCount(Args args, std::size_t n, std::string_view usage)
{
    if (args.size() < n)
        throw UsageError("missing argument: " + std::string(usage));
    if (args.size() > n)
        throw UsageError("unexpected argument '" + std::string(args[n]) + "': "
                         + std::string(usage));
}

} // namespace

int RunCipher(Args words)
{
    const std::string usage = Usage("cipher");
    // Takes no options, so "--" only lets a text such as "-h" through.
    std::vector<std::string_view> texts(words.begin(), words.end());
    // Only the first "--" is dropped, so a literal "--" text can still be given after it, as in
    // "cipher encrypt -- --".
    if (const auto end = std::find(texts.begin(), texts.end(), "--"); end != texts.end())
        texts.erase(end);
    const Args args(texts);
    if (args.empty())
        throw UsageError("missing argument: " + std::string(usage));
    // The direction is checked before the count, so "cipher foo" reports the bad direction rather
    // than a missing argument.
    const std::string_view direction = args[0];
    if (direction != "encrypt" && direction != "decrypt")
        throw UsageError("unknown cipher direction '" + std::string(direction)
                         + "' (encrypt or decrypt)");
    expectCount(args, 2, usage);
    // The encrypted bytes are printed as lowercase hex so they fit on one line. Decrypt reverses
    // that: FromHex raises UsageError on bad input, and the result is written raw, without
    // Printable.
    if (direction == "encrypt")
        WriteLine(ToHex(EncryptPassword(args[1])));
    else
        WriteLine(DecryptPassword(FromHex(args[1])));
    return 0;
}

// An option given as "--name=" yields an empty value, which still differs from std::nullopt.
std::optional<std::string_view> CommandLine::Option(std::string_view name) const
{
    const auto it = options.find(name);
    if (it == options.end())
        return std::nullopt;
    return it->second;
}

bool CommandLine::Flag(std::string_view name) const
{
    return flags.contains(name);
}

CommandLine ParseCommandLine(Args args, std::initializer_list<std::string_view> options,
                             std::initializer_list<std::string_view> flags)
{
    CommandLine line;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view word = args[i];
        // The "--" itself is not kept; every word after it is an operand, even one that starts
        // with '-'.
        if (word == "--") {
            const Args rest = args.subspan(i + 1);
            line.operands.insert(line.operands.end(), rest.begin(), rest.end());
            break;
        }
        // "-" names standard input by custom, and "-1" is a number.
        const bool optionLike = word.size() > 1 && word[0] == '-'
                                && !(word[1] >= '0' && word[1] <= '9');
        if (!optionLike) {
            line.operands.push_back(word);
            continue;
        }
        const std::size_t equals = word.find('=');
        // Without '=', substr(0, npos) is the whole word, so the name is the word itself.
        const std::string_view name = word.substr(0, equals);
        // Flags are matched before options, so a name in both lists is parsed as a flag.
        if (std::find(flags.begin(), flags.end(), name) != flags.end()) {
            if (equals != std::string_view::npos)
                throw UsageError("option " + std::string(name) + " takes no value");
            if (!line.flags.insert(name).second)
                throw UsageError("option " + std::string(name) + " given twice");
            continue;
        }
        // Each option that carries a secret has a twin that reads it from a
        // file; a secret given itself is seen by every local account.
        const bool secret = std::find(std::begin(kSecretOptions), std::end(kSecretOptions), name)
                            != std::end(kSecretOptions);
        // NAME-file is accepted only when NAME is a secret option and this command takes NAME. For
        // example, "--password-file" passes when `options` holds "--password", without being
        // listed itself.
        const bool secretFile =
            name.ends_with(kFileSuffix)
            && std::find(std::begin(kSecretOptions), std::end(kSecretOptions),
                         name.substr(0, name.size() - kFileSuffix.size()))
                   != std::end(kSecretOptions)
            && std::find(options.begin(), options.end(),
                         name.substr(0, name.size() - kFileSuffix.size()))
                   != options.end();
        if (!secretFile && std::find(options.begin(), options.end(), name) == options.end())
            throw UsageError("unknown option '" + std::string(name) + "'");
        // The warning is printed as soon as the name is matched, before its value or a repeat is
        // checked.
        if (secret)
            WarnSecretOnCommandLine(name);
        // A separate value is taken as the next word whatever it looks like: "--name --force"
        // gives "--name" the value "--force".
        std::string_view value;
        if (equals != std::string_view::npos)
            value = word.substr(equals + 1);
        else if (i + 1 < args.size())
            value = args[++i];
        else
            throw UsageError("option " + std::string(name) + " needs a value");
        // std::map::emplace keeps the first value and reports false on a repeat. "--password" and
        // "--password-file" are different keys here.
        if (!line.options.emplace(name, value).second)
            throw UsageError("option " + std::string(name) + " given twice");
    }
    return line;
}

void ExpectOperands(const CommandLine &line, std::size_t count, std::string_view usage)
{
    expectCount(line.operands, count, usage);
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

namespace {

// The code point of the UTF-8 sequence at `at` and its length; 0 for a byte
// that starts none (a stray continuation, a cut or overlong sequence, a
// surrogate, past U+10FFFF).
std::pair<char32_t, std::size_t> decodeUtf8(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    // The lead byte fixes the length. Lead bytes 0x80 to 0xbf are continuation bytes, 0xc0 and
    // 0xc1 could only start overlong forms, and 0xf5 and above would exceed U+10FFFF; all of these
    // get length 0.
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xc2 && lead < 0xe0 ? 2
                         : lead >= 0xe0 && lead < 0xf0                  ? 3
                         : lead >= 0xf0 && lead < 0xf5                  ? 4
                                                                        : 0;
    if (length == 0 || at + length > text.size())
        return {0, 0};
    // The mask keeps the lead's payload bits: 0x1f for length 2, 0x0f for 3, 0x07 for 4. For 0xc3
    // 0xa9, (0x03 << 6) | 0x29 gives U+00E9.
    char32_t c = length == 1 ? lead : lead & (0x7f >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xc0) != 0x80)
            return {0, 0};
        c = c << 6 | (byte(at + i) & 0x3f);
    }
    // Rejects overlong forms, which are indexed by length. For example, 0xe0 0x80 0x80 decodes to
    // 0, below 0x800.
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kLeast[length] || (c >= 0xd800 && c <= 0xdfff) || c > 0x10ffff)
        return {0, 0};
    return {c, length};
}

// Characters that change what a terminal shows of what follows them: the
// C0 and C1 controls, DEL, and the marks that turn text's direction (a name
// that reads as another, a detail that hides the rest of its line).
bool isHidden(char32_t c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x61c || c == 0x200e || c == 0x200f
           || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

} // namespace

bool IsUtf8(std::string_view text)
{
    // An empty text is UTF-8. Decoding stops at the first sequence that gives length 0.
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = decodeUtf8(text, at).second;
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

std::string Printable(const std::string &text)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string shown;
    for (std::size_t at = 0; at < text.size();) {
        const auto [c, length] = decodeUtf8(text, at);
        // NUL decodes as c = 0 with length 1, so it lands here too. A broken sequence is escaped
        // one byte at a time, then decoding resumes at the next byte.
        if (length == 0 || c < 0x20 || c == 0x7f) {
            // A byte: a C0 control, DEL, or one that is not UTF-8.
            shown += "\\x" + ToHex(text.substr(at, 1));
            ++at;
            continue;
        }
        if (c == '\\') {
            shown += "\\\\"; // so that an escape shown is never one typed
        } else if (isHidden(c)) {
            std::string hex;
            for (char32_t rest = c; rest != 0 || hex.empty(); rest >>= 4)
                hex.insert(hex.begin(), digits[rest & 0xf]);
            shown += "\\u{" + hex + "}";
        } else {
            shown.append(text, at, length);
        }
        at += length;
    }
    return shown;
}

std::string ToHex(std::string_view bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    // Each byte becomes two digits, high nibble first, so 0x0a gives "0a".
    hex.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        hex += digits[b >> 4];
        hex += digits[b & 0xf];
    }
    return hex;
}

std::string FromHex(std::string_view hex)
{
    // Each byte needs two digits, so an odd count is refused before any digit is read. An empty
    // text gives an empty result.
    if (hex.size() % 2 != 0)
        throw UsageError("'" + std::string(hex) + "' is not hex: odd number of digits");
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = HexDigit(hex[i]);
        const int lo = HexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0)
            throw UsageError("'" + std::string(hex) + "' is not hex: bad digit at position "
                             + std::to_string(i + (hi < 0 ? 1 : 2)));
        // hi is at most 15, so hi << 4 | lo fits in one byte.
        bytes += static_cast<char>(hi << 4 | lo);
    }
    return bytes;
}

void WriteLine(std::string_view bytes)
{
    // fwrite takes an explicit size, so embedded NUL bytes are written too. Nothing here flushes
    // stdout.
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fputc('\n', stdout);
}

} // namespace gatehold::tool
