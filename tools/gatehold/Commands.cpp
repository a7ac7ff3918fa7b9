#include "Commands.h"

#include <Gatehold.h>

#include <cstdio>

namespace gatehold::tool {

namespace {

void expectCount(Args args, std::size_t n, std::string_view usage)
{
    if (args.size() < n)
        throw UsageError("missing argument: " + std::string(usage));
    if (args.size() > n)
        throw UsageError("unexpected argument '" + std::string(args[n]) + "': "
                         + std::string(usage));
}

int cipher(Args args)
{
    constexpr std::string_view usage = "cipher encrypt TEXT | cipher decrypt HEX";
    if (args.empty())
        throw UsageError("missing argument: " + std::string(usage));
    const std::string_view direction = args[0];
    if (direction != "encrypt" && direction != "decrypt")
        throw UsageError("unknown cipher direction '" + std::string(direction)
                         + "' (encrypt or decrypt)");
    expectCount(args, 2, usage);
    if (direction == "encrypt")
        WriteLine(ToHex(EncryptPassword(args[1])));
    else
        WriteLine(DecryptPassword(FromHex(args[1])));
    return 0;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

const std::vector<Command> &Commands()
{
    static const std::vector<Command> commands = {
        {"cipher", "encrypt TEXT | decrypt HEX",
         "print the stored form of TEXT in hex, or the plain text of a stored form", cipher},
    };
    return commands;
}

std::string ToHex(std::string_view bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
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
    if (hex.size() % 2 != 0)
        throw UsageError("'" + std::string(hex) + "' is not hex: odd number of digits");
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = hexDigit(hex[i]);
        const int lo = hexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0)
            throw UsageError("'" + std::string(hex) + "' is not hex: bad digit at position "
                             + std::to_string(i + (hi < 0 ? 1 : 2)));
        bytes += static_cast<char>(hi << 4 | lo);
    }
    return bytes;
}

void WriteLine(std::string_view bytes)
{
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fputc('\n', stdout);
}

} // namespace gatehold::tool
