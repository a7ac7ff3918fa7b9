// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "FilterExpression.h"

#include "DBErrors.h"

#include <charconv>

namespace gatehold::data {

namespace {

// Only these four ASCII blanks are skipped; any other control byte stops the parse with an error.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isIdentStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool isIdentChar(char c) { return isIdentStart(c) || isDigit(c); }

// Only the word is upper-cased, so the keyword must be passed in capitals; "oR" matches "OR".
bool equalsKeyword(std::string_view word, std::string_view keyword)
{
    if (word.size() != keyword.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        char c = word[i];
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        if (c != keyword[i])
            return false;
    }
    return true;
}

// Recursive descent with one method per grammar rule. Every method advances the shared 0-based
// pos_, and fail reports pos_ + 1.
class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    std::unique_ptr<FilterNode> parse()
    {
        skipSpace();
        if (pos_ == text_.size())
            return nullptr;
        auto tree = expression();
        skipSpace();
        if (pos_ != text_.size())
            fail("expected AND, OR or the end");
        return tree;
    }

private:
    // The message uses the current pos_, so a caller that wants the error to point elsewhere moves
    // pos_ first, as quotedText and number do.
    [[noreturn]] void fail(const std::string &what) const
    {
        throw EDatabaseError("Filter expression, position " + std::to_string(pos_ + 1) + ": "
                             + what);
    }

    void skipSpace()
    {
        while (pos_ < text_.size() && isSpace(text_[pos_]))
            ++pos_;
    }

    // The identifier at the current position, without consuming it.
    std::string_view peekWord() const
    {
        std::size_t end = pos_;
        while (end < text_.size() && isIdentChar(text_[end]))
            ++end;
        return text_.substr(pos_, end - pos_);
    }

    bool acceptKeyword(std::string_view keyword)
    {
        skipSpace();
        const std::string_view word = peekWord();
        // The whole identifier must match, so "ORDER" is not read as OR followed by DER. On a miss
        // pos_ stays after the skipped blanks.
        if (!equalsKeyword(word, keyword))
            return false;
        pos_ += word.size();
        return true;
    }

    // Trees are walked recursively here and by the engine, so their size is
    // bounded: a hostile text must not exhaust the stack.
    std::unique_ptr<FilterNode> newNode()
    {
        // Every comparison, AND, OR and NOT counts. 250 comparisons joined by AND make 499 nodes
        // and pass, while 251 make 501 and fail.
        if (++nodes_ > kMaxNodes)
            fail("expression too long (at most " + std::to_string(kMaxNodes) + " parts)");
        return std::make_unique<FilterNode>();
    }

    std::unique_ptr<FilterNode> join(FilterNode::Kind kind, std::unique_ptr<FilterNode> left,
                                     std::unique_ptr<FilterNode> right)
    {
        auto node = newNode();
        node->kind = kind;
        node->left = std::move(left);
        node->right = std::move(right);
        return node;
    }

    std::unique_ptr<FilterNode> expression()
    {
        // OR loops here and AND loops in term, so AND binds tighter and both group from the left:
        // "a=1 OR b=2 AND c=3" gives Or(a, And(b, c)).
        auto node = term();
        while (acceptKeyword("OR"))
            node = join(FilterNode::Kind::Or, std::move(node), term());
        return node;
    }

    std::unique_ptr<FilterNode> term()
    {
        auto node = factor();
        while (acceptKeyword("AND"))
            node = join(FilterNode::Kind::And, std::move(node), factor());
        return node;
    }

    std::unique_ptr<FilterNode> factor()
    {
        std::unique_ptr<FilterNode> node;
        skipSpace();
        if (acceptKeyword("NOT")) {
            // The node first, so that a long run of NOTs hits the size bound
            // before it can exhaust the stack.
            node = newNode();
            node->kind = FilterNode::Kind::Not;
            node->left = factor();
        } else if (pos_ < text_.size() && text_[pos_] == '(') {
            // Parentheses make no node, so "((((a=1))))" recurses once per '(' while nodes_ stays
            // at 1. This separate count bounds that depth.
            if (++parens_ > kMaxNodes)
                fail("too many parentheses");
            ++pos_;
            node = expression();
            skipSpace();
            if (pos_ == text_.size() || text_[pos_] != ')')
                fail("expected ')'");
            ++pos_;
        } else {
            node = comparison();
        }
        return node;
    }

    std::unique_ptr<FilterNode> comparison()
    {
        auto node = newNode();
        skipSpace();
        // Points past the skipped blanks at the field's first character, which is the '[' for a
        // bracketed name.
        node->position = pos_ + 1;
        node->field = fieldName();
        skipSpace();
        node->op = compareOp();
        skipSpace();
        node->value = value();
        return node;
    }

    std::string fieldName()
    {
        // A bracketed name takes every byte up to the first ']', blanks and keywords included, as
        // in "[User Name]" or "[and]". Such a name cannot hold ']' itself.
        if (pos_ < text_.size() && text_[pos_] == '[') {
            const std::size_t close = text_.find(']', pos_ + 1);
            if (close == std::string_view::npos)
                fail("expected ']'");
            if (close == pos_ + 1)
                fail("expected a field name inside '[]'");
            std::string name(text_.substr(pos_ + 1, close - pos_ - 1));
            pos_ = close + 1;
            return name;
        }
        const std::string_view word = peekWord();
        // A bare name must start with a letter or '_' and must not be a keyword, so "2x = 1" and
        // "AND = 1" fail here.
        if (word.empty() || !isIdentStart(word[0]) || equalsKeyword(word, "AND")
            || equalsKeyword(word, "OR") || equalsKeyword(word, "NOT"))
            fail("expected a field name");
        pos_ += word.size();
        return std::string(word);
    }

    CompareOp compareOp()
    {
        const auto next = [&](std::size_t i) { return pos_ + i < text_.size() ? text_[pos_ + i] : '\0'; };
        const char a = next(0), b = next(1);
        if (a == '=') {
            pos_ += 1;
            return CompareOp::Equal;
        }
        // This is tested before the single '<' case, which would otherwise take "<>" as Less and
        // then fail on '>' as the value.
        if (a == '<' && b == '>') {
            pos_ += 2;
            return CompareOp::NotEqual;
        }
        if (a == '<' || a == '>') {
            const bool orEqual = b == '=';
            pos_ += orEqual ? 2 : 1;
            if (a == '<')
                return orEqual ? CompareOp::LessEqual : CompareOp::Less;
            return orEqual ? CompareOp::GreaterEqual : CompareOp::Greater;
        }
        fail("expected a comparison operator (=, <>, <, <=, >, >=)");
    }

    FilterValue value()
    {
        if (pos_ < text_.size() && text_[pos_] == '\'')
            return quotedText();
        return number();
    }

    std::string quotedText()
    {
        const std::size_t start = pos_;
        std::string text;
        ++pos_;
        // A doubled quote stands for one: 'it''s' gives it's. Every other byte, blanks included,
        // is kept as written.
        for (;;) {
            if (pos_ == text_.size()) {
                // pos_ moves back to the opening quote, so the error names where the text began
                // rather than the end.
                pos_ = start;
                fail("text not closed with a quote");
            }
            const char c = text_[pos_++];
            if (c != '\'') {
                text += c;
            } else if (pos_ < text_.size() && text_[pos_] == '\'') {
                text += '\'';
                ++pos_;
            } else {
                return text;
            }
        }
    }

    FilterValue number()
    {
        // Accepts an optional '-', then digits, then an optional '.' followed by digits. "-.5",
        // "5." and "+5" fail.
        std::size_t end = pos_;
        if (end < text_.size() && text_[end] == '-')
            ++end;
        const std::size_t digits = end;
        while (end < text_.size() && isDigit(text_[end]))
            ++end;
        if (end == digits)
            fail("expected a quoted text or a number");
        bool decimal = false;
        if (end < text_.size() && text_[end] == '.') {
            decimal = true;
            ++end;
            const std::size_t fraction = end;
            while (end < text_.size() && isDigit(text_[end]))
                ++end;
            if (end == fraction)
                fail("expected digits after the decimal point");
        }
        // A letter, digit or '_' right after the number fails, so "1e3" and "3AND b=2" are
        // rejected and a keyword needs a blank before it.
        if (end < text_.size() && isIdentChar(text_[end])) {
            pos_ = end;
            fail("expected a blank or an operator after the number");
        }
        // from_chars parses the same bytes the scan accepted, the '-' included. It ignores the
        // locale, so '.' is always the decimal point.
        const char *first = text_.data() + pos_;
        const char *last = text_.data() + end;
        FilterValue result;
        std::from_chars_result r{};
        if (decimal) {
            double d = 0;
            r = std::from_chars(first, last, d);
            result = d;
        } else {
            std::int64_t i = 0;
            r = std::from_chars(first, last, i);
            result = i;
        }
        // A value beyond the 64-bit range, such as 9223372036854775808, sets result_out_of_range.
        // pos_ still points at the number's start for the message.
        if (r.ec != std::errc() || r.ptr != last)
            fail("number out of range");
        pos_ = end;
        return result;
    }

    static constexpr int kMaxNodes = 500;
    std::string_view text_;
    std::size_t pos_ = 0;
    int nodes_ = 0;
    int parens_ = 0;
};

} // namespace

// Each call builds a fresh Parser, so the node and parenthesis counts start at zero for every
// text.
std::unique_ptr<FilterNode> ParseFilter(std::string_view text)
{
    return Parser(text).parse();
}

} // namespace gatehold::data
