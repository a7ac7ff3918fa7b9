// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include <Exceptions.h>
#include <Strings.h>

#include <gtest/gtest.h>

namespace gatehold {
namespace {

// An id that was never registered, negative ones included, yields the empty string rather than an
// error.
TEST(LoadStr, UnknownIdentifierGivesEmptyText)
{
    EXPECT_EQ(LoadStr(-1), "");
    EXPECT_EQ(LoadStr(12345), "");
}

// A second RegisterString overwrites the entry, and UnregisterString removes it. The 7-byte text
// shows that an embedded zero byte is kept, not cut off.
TEST(LoadStr, AReplacedEntryIsSeenByTheNextFetch)
{
    constexpr int id = 77001;
    RegisterString(id, "first");
    EXPECT_EQ(LoadStr(id), "first");
    RegisterString(id, std::string("se\0cond", 7));
    EXPECT_EQ(LoadStr(id), std::string("se\0cond", 7));
    UnregisterString(id);
    EXPECT_EQ(LoadStr(id), "");
}

struct FmtCase {
    const char *format;
    std::vector<std::string_view> args;
    const char *expected;
};

// Lets gtest name a failing case by its format string.
void PrintTo(const FmtCase &c, std::ostream *os) { *os << '"' << c.format << '"'; }

class FmtStrTest : public ::testing::TestWithParam<FmtCase> {};

TEST_P(FmtStrTest, FillsMarksLeftToRight)
{
    const FmtCase &c = GetParam();
    std::string result;
    // FmtStr takes a braced list, so the arguments are spread by count. Any size above two passes
    // exactly three, which covers the one case with three arguments.
    switch (c.args.size()) {
    case 0: result = FmtStr(c.format, {}); break;
    case 1: result = FmtStr(c.format, {c.args[0]}); break;
    case 2: result = FmtStr(c.format, {c.args[0], c.args[1]}); break;
    default: result = FmtStr(c.format, {c.args[0], c.args[1], c.args[2]}); break;
    }
    EXPECT_EQ(result, c.expected);
}

// The cases cover these rules: "%%" becomes "%", while a lone trailing "%" and "%d" stay literal.
// An empty argument inserts nothing, and arguments beyond the last "%s" are ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, FmtStrTest,
    ::testing::Values(
        FmtCase{"Could not open table %s in %s", {"users.db", "/srv/data/"},
                "Could not open table users.db in /srv/data/"},
        FmtCase{"You want really eliminate user %s ?", {"joe"},
                "You want really eliminate user joe ?"},
        // An argument is inserted as it is; its own marks are not expanded.
        FmtCase{"name: %s", {"%s and %%"}, "name: %s and %%"},
        FmtCase{"%s%s", {"", "x"}, "x"},
        FmtCase{"100%% of %s", {"them"}, "100% of them"},
        FmtCase{"no marks", {}, "no marks"},
        FmtCase{"trailing %", {}, "trailing %"},
        FmtCase{"%d stays", {}, "%d stays"},
        FmtCase{"%s", {"used", "unused", "also unused"}, "used"}));

// Fewer arguments than "%s" marks throws EConvertError, for example two marks with one argument,
// or one mark with none.
TEST(FmtStr, TooFewArgumentsAreRefused)
{
    EXPECT_THROW(FmtStr("Could not open table %s in %s", {"users.db"}), EConvertError);
    EXPECT_THROW(FmtStr("%s", {}), EConvertError);
}

// The result is exactly -1, 0 or 1, from an unsigned byte-by-byte comparison where a shorter
// prefix sorts first.
TEST(CompareStr, ComparesBytesExactly)
{
    struct Case {
        std::string a, b;
        int sign;
    };
    const Case cases[] = {
        {"master", "master", 0},
        {"", "", 0},
        {"master", "Master", 1},  // case-sensitive: 'm' > 'M'
        {"abc", "abd", -1},
        {"ab", "abc", -1},        // a prefix sorts first
        {"\xff", "a", 1},         // bytes compare unsigned
        {std::string("a\0b", 3), std::string("a\0c", 3), -1}, // zero bytes count
        {std::string("a\0", 2), "a", 1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CompareStr(c.a, c.b), c.sign) << '"' << c.a << "\" vs \"" << c.b << '"';
        // Swapping the operands must flip the sign.
        EXPECT_EQ(CompareStr(c.b, c.a), -c.sign);
    }
}

// The cases cover zero, a negative value and the largest 32-bit int.
TEST(IntToStr, WritesDecimal)
{
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(-10), "-10");
    EXPECT_EQ(IntToStr(2147483647), "2147483647");
}

} // namespace
} // namespace gatehold
