// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include <PasswordCipher.h>

#include <gtest/gtest.h>

#include <random>

namespace gatehold {
namespace {

std::string bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s += static_cast<char>(v);
    return s;
}

std::string randomText(std::size_t length, unsigned seed)
{
    std::mt19937 rng(seed);
    std::string s(length, '\0');
    for (char &c : s)
        c = static_cast<char>(rng() & 0xff);
    return s;
}

// Stored forms that users tables already hold; they must never change.
TEST(PasswordCipher, KnownStoredForms)
{
    struct Vector {
        std::string plain, stored;
    };
    const Vector vectors[] = {
        {"", ""},
        {"a", bytes({0xef})},
        {"master", bytes({0xe3, 0xfb, 0xd4, 0xc7, 0xa5, 0xbe})},
        {"Master", bytes({0xc3, 0xfb, 0xd4, 0xc7, 0xda, 0xbe})},
        {"secret123", bytes({0xfd, 0xff, 0xc4, 0xc1, 0xa5, 0xb8, 0xe9, 0xd6, 0xc2})},
        {bytes({0x00, 0xff}), bytes({0x8e, 0x65})},
        {bytes({0x8e}), bytes({0x00})}, // the first key byte enciphers to a zero
    };
    for (const Vector &v : vectors) {
        EXPECT_EQ(EncryptPassword(v.plain), v.stored) << v.plain;
        EXPECT_EQ(DecryptPassword(v.stored), v.plain) << v.plain;
    }
}

// Every byte value at every position of a 255-byte text, in a context that
// differs from position to position.
TEST(PasswordCipher, EveryByteValueRoundTripsAtEveryPosition)
{
    const std::string base = randomText(255, 1);
    for (std::size_t pos = 0; pos < base.size(); ++pos) {
        for (int value = 0; value < 256; ++value) {
            std::string text = base;
            text[pos] = static_cast<char>(value);
            const std::string stored = EncryptPassword(text);
            ASSERT_EQ(stored.size(), text.size());
            ASSERT_EQ(DecryptPassword(stored), text) << "byte " << value << " at " << pos;
            // The other way round too: any bytes are a valid stored form.
            ASSERT_EQ(EncryptPassword(DecryptPassword(text)), text) << value << " at " << pos;
        }
    }
}

TEST(PasswordCipher, StoredFormOfATextBeginsWithThatOfEachPrefix)
{
    for (unsigned seed = 0; seed < 20; ++seed) {
        const std::string text = randomText(1 + seed * 12, seed);
        const std::string stored = EncryptPassword(text);
        for (std::size_t k = 0; k <= text.size(); ++k)
            ASSERT_EQ(EncryptPassword(text.substr(0, k)), stored.substr(0, k));
        EXPECT_EQ(EncryptPassword(text), stored); // no randomness
    }
}

TEST(PasswordCipher, APlainByteEqualToTheKeyByteStoresAZero)
{
    // Enciphering a zero byte reveals the key byte of that position.
    for (const std::string prefix : {"", "ab", "master"}) {
        const char keyByte = EncryptPassword(prefix + '\0').back();
        const std::string plain = prefix + keyByte + "xy";
        const std::string stored = EncryptPassword(plain);
        ASSERT_EQ(stored.size(), plain.size());
        EXPECT_EQ(stored[prefix.size()], '\0') << prefix;
        EXPECT_EQ(DecryptPassword(stored), plain);
    }
}

// The position count is 8 bits wide: only (length mod 256) bytes are processed.
TEST(PasswordCipher, LongTextsKeepTheEightBitCount)
{
    const std::string text = randomText(600, 7);
    struct Case {
        std::size_t length, processed;
    };
    for (const Case c : {Case{255, 255}, Case{256, 0}, Case{257, 1}, Case{511, 255},
                         Case{512, 0}, Case{600, 88}}) {
        const std::string plain = text.substr(0, c.length);
        EXPECT_EQ(EncryptPassword(plain), EncryptPassword(plain.substr(0, c.processed)))
            << c.length;
        EXPECT_EQ(DecryptPassword(plain), DecryptPassword(plain.substr(0, c.processed)))
            << c.length;
    }
}

} // namespace
} // namespace gatehold
