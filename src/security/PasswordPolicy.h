// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

/// \file
/// The password policy of a users table: which new passwords it takes.
///
/// Length is what makes a password hard to guess, and people choose
/// predictable ones whatever the rules of composition say; so the policy asks
/// for a least length, allows long passphrases with spaces and any character,
/// and refuses what a guesser tries first: the person's own names, and
/// passwords found in a list of common ones (libpwquality's cracklib
/// dictionary). It has no composition rules. It applies to new passwords only:
/// passwords already stored keep logging in.

#include "gatehold_export.h"

#include <optional>
#include <string>
#include <string_view>

namespace gatehold {

/// Why a new password is refused.
enum class TPasswordProblem {
    None,            ///< taken
    TooShort,        ///< fewer characters than the policy's least
    TooLong,         ///< more characters than the policy's most
    Name,            ///< little more than the user name or real name, or one of them reversed
    Common,          ///< found in the list of common passwords (a word, a name, a known password)
    TooSimple,       ///< a pattern: a sequence, a palindrome, too few different characters
    CheckUnavailable ///< the list of common passwords cannot be read, so nothing is taken
};

/// The least length of a password that a table without a policy asks for.
inline constexpr int kDefaultMinPasswordLength = 8;
/// The most characters of a password that a table without a policy takes.
inline constexpr int kDefaultMaxPasswordLength = 128;
/// The least length a policy may ask for.
inline constexpr int kLeastMinPasswordLength = 8;
/// The most a policy may lower its maximum to: passphrases must fit.
inline constexpr int kLeastMaxPasswordLength = 64;
/// The most characters any policy takes: as many as the bytes that the tool
/// reads and the legacy cipher keeps whole (kMaxPasswordBytes).
inline constexpr int kMostMaxPasswordLength = 255;

/// The table setting that holds the policy, as TPasswordPolicy::Text writes
/// it; a table without it has the default policy.
inline constexpr char kPasswordPolicySetting[] = "password-policy";

/// \brief The policy of one users table.
struct GATEHOLD_EXPORT TPasswordPolicy {
    /// The least number of characters (Unicode code points), from
    /// kLeastMinPasswordLength.
    int MinLength = kDefaultMinPasswordLength;
    /// The most number of characters, from kLeastMaxPasswordLength to
    /// kMostMaxPasswordLength, and not below MinLength.
    int MaxLength = kDefaultMaxPasswordLength;

    /// \return The policy of "min=N,max=M" (either may be left out, and
    ///         takes its default), or of "default"; none for anything else,
    ///         or for lengths outside their bounds.
    static std::optional<TPasswordPolicy> Parse(std::string_view text);
    /// \return "min=N,max=M", as Parse reads it.
    std::string Text() const;

    /// The same policy.
    friend bool operator==(const TPasswordPolicy &, const TPasswordPolicy &) = default;
};

/// \brief Checks a new password against `policy`, for the user `userName`
/// whose real name is `realName`.
///
/// Every place that sets a password calls it before the password is stored.
/// Length is counted in characters of the UTF-8 text (a byte that is not
/// UTF-8 counts as one). Refused, in this order: too short, too long, little
/// more than a name of the user (his user name, his real name or a word of
/// it, of 3 characters or more, in any case, reversed or not: what is left
/// once they are taken out is shorter than the least length), a common
/// password, a pattern.
/// \return TPasswordProblem::None when the password is taken.
GATEHOLD_EXPORT TPasswordProblem CheckPassword(const TPasswordPolicy &policy,
                                               std::string_view password,
                                               std::string_view userName,
                                               std::string_view realName);

/// \return What `problem` says to the person, from the string table (in the
///         language of the installed translator), with the policy's lengths
///         filled in; "" for TPasswordProblem::None.
GATEHOLD_EXPORT std::string PasswordProblemText(TPasswordProblem problem,
                                                const TPasswordPolicy &policy);

} // namespace gatehold
