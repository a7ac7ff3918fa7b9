// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// Filter expressions, parsed into a tree that an engine turns into its own
// query with the values bound, never spliced:
//
//   expr       := term { OR term }
//   term       := factor { AND factor }
//   factor     := NOT factor | "(" expr ")" | comparison
//   comparison := field op value
//   field      := "[" name "]" | identifier
//   op         := "=" | "<>" | "<" | "<=" | ">" | ">="
//   value      := 'text' (a quote doubled inside) | number
//
// Keywords are case-insensitive. Field names are resolved by the engine.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace gatehold::data {

enum class CompareOp { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };

// A quoted text, an integer or a decimal number, as written.
using FilterValue = std::variant<std::string, std::int64_t, double>;

struct FilterNode {
    enum class Kind { Compare, And, Or, Not };

    Kind kind = Kind::Compare;
    // Compare: the field, where its name starts (1-based), the operator, the value.
    std::string field;
    std::size_t position = 0;
    CompareOp op = CompareOp::Equal;
    FilterValue value;
    // And, Or: both sides; Not: left only.
    std::unique_ptr<FilterNode> left, right;
};

// The tree of `text`, or nullptr when it holds nothing but blanks. A malformed
// text raises EDatabaseError naming the position (1-based) and what was expected.
std::unique_ptr<FilterNode> ParseFilter(std::string_view text);

} // namespace gatehold::data
