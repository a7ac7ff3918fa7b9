// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "PasswordCipher.h"

#include <cstdint>

namespace gatehold {

namespace {

enum class Direction { Encipher, Decipher };

std::string runCipher(std::string_view input, Direction direction)
{
    constexpr std::uint32_t kStartKey = 36467;
    constexpr std::uint32_t kIncrement = 2953;

    const std::size_t count = input.size() % 256;
    std::string output(count, '\0');
    std::uint32_t key = kStartKey;
    for (std::size_t i = 0; i < count; ++i) {
        const auto keyByte = static_cast<std::uint8_t>(key >> 8);
        const auto in = static_cast<std::uint8_t>(input[i]);
        const auto out = static_cast<std::uint8_t>(in ^ keyByte);
        output[i] = static_cast<char>(out);
        // The key always advances with the stored byte, so both directions
        // walk the same key sequence for the same stored form.
        const std::uint8_t stored = direction == Direction::Encipher ? out : in;
        key += stored + kIncrement;
    }
    return output;
}

} // namespace

std::string EncryptPassword(std::string_view plain)
{
    return runCipher(plain, Direction::Encipher);
}

std::string DecryptPassword(std::string_view stored)
{
    return runCipher(stored, Direction::Decipher);
}

TEncipheredPassword EncipherPassword(std::string_view plain)
{
    return TEncipheredPassword(EncryptPassword(plain));
}

} // namespace gatehold
