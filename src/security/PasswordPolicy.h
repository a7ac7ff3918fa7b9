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

#include <cstdint>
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
/// The days before expiry from which a login warns, when a policy with a
/// maximum age does not say.
inline constexpr int kDefaultPasswordWarnDays = 14;
/// The longest maximum age a policy may give, in days (about 27 years): more
/// is no expiry at all, and the count must fit where the server keeps it.
inline constexpr int kMostPasswordAgeDays = 9999;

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
    /// The most days a password is used before its owner must replace it,
    /// up to kMostPasswordAgeDays; 0, the default, for no expiry.
    int MaxAgeDays = 0;
    /// How many days before it expires a login tells the person so, from 0
    /// to MaxAgeDays; without a maximum age it means nothing.
    int WarnDays = kDefaultPasswordWarnDays;

    /// \return The policy of "min=N,max=M,age=D,warn=W" (each may be left
    ///         out, and takes its default; age=0 is no expiry), or of
    ///         "default"; none for anything else, or for numbers outside
    ///         their bounds.
    static std::optional<TPasswordPolicy> Parse(std::string_view text);
    /// \brief Parse, and when the text is refused, `problem` says why, in
    /// English, naming what is wrong ("age=-1: the age is a number
    /// of days, 0 to 9999").
    static std::optional<TPasswordPolicy> Parse(std::string_view text, std::string &problem);
    /// \return "min=N,max=M", with ",age=D,warn=W" when passwords expire,
    ///         as Parse reads it.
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

/// Seconds in a day of a password's age: days are counted in whole 86400
/// seconds, whatever the calendar or the time zone.
inline constexpr std::int64_t kSecondsPerDay = 86400;

/// \brief Where a password stands against a policy's maximum age.
struct TPasswordExpiry {
    /// Past its age: its owner must replace it before anything else.
    bool Expired = false;
    /// Whole days until it expires, counted up (1 in its last day), when
    /// within the policy's warning period; -1 otherwise (no expiry, far from
    /// it, or already past it).
    int DaysLeft = -1;

    /// The same standing.
    friend bool operator==(const TPasswordExpiry &, const TPasswordExpiry &) = default;
};

/// \brief The standing of a password set at `setAt` when the time is `now`
/// (both seconds since 1970, UTC), under `policy`.
///
/// It expires MaxAgeDays whole days after it was set. A time set in the
/// future (a clock put back) counts as set now.
GATEHOLD_EXPORT TPasswordExpiry PasswordExpiry(const TPasswordPolicy &policy,
                                               std::int64_t setAt, std::int64_t now);

} // namespace gatehold
