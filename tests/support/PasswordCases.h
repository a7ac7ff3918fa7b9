// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// New passwords for the person kPolicyUser ("Bart Simpson"), each with what
// the default password policy says of it, or, with kLongPolicy, the policy
// that takes the longest passphrases: the one table that every place a
// password is set is tested against.

#include <PasswordPolicy.h>

#include <string>
#include <vector>

namespace gatehold::testing {

inline const std::string kPolicyUser = "bartholomew";
inline const std::string kPolicyRealName = "Bart Simpson";
// The most a policy takes, for the passphrases longer than the default.
inline const TPasswordPolicy kLongPolicy{kDefaultMinPasswordLength, kMostMaxPasswordLength};

struct PasswordCase {
    const char *what;
    std::string password; // UTF-8
    TPasswordProblem byDefault; // under the default policy
    TPasswordProblem byLong;    // under kLongPolicy
};

inline std::string passphraseOf(std::size_t length)
{
    const std::string words = "a river of slow brown water bends past the old mill where "
                              "children once fished for trout ";
    std::string text;
    while (text.size() < length)
        text += words;
    text.resize(length);
    return text;
}

inline const std::vector<PasswordCase> &PasswordCases()
{
    using P = TPasswordProblem;
    static const std::vector<PasswordCase> cases = {
        {"seven characters", "Ab1!xyz", P::TooShort, P::TooShort},
        {"seven characters of fourteen bytes", "ÄÖÜäöüß", P::TooShort, P::TooShort},
        {"the user name in capitals", "BARTHOLOMEW", P::Name, P::Name},
        {"the user name reversed, in mixed case, with digits", "weMOLOHtrab2026", P::Name,
         P::Name},
        {"the real name with digits", "Bart Simpson 99", P::Name, P::Name},
        {"a common password", "sunshine", P::Common, P::Common},
        {"a common password with a digit", "password1", P::Common, P::Common},
        {"a sequence", "abcdefgh", P::TooSimple, P::TooSimple},
        {"a passphrase with spaces", "correct horse battery staple", P::None, P::None},
        {"a passphrase that holds the real name's first word",
         "bart rode the slow train to the coast", P::None, P::None},
        {"64 characters", "tall ships sail over quiet harbours while gulls circle the masts",
         P::None, P::None},
        {"200 characters", passphraseOf(200), P::TooLong, P::None},
        {"256 characters", passphraseOf(256), P::TooLong, P::TooLong},
        {"non-ASCII letters and spaces", "Grüße aus Köln am Rhein", P::None, P::None},
        {"eleven characters of 33 bytes", "日本語のパスワードです", P::None, P::None},
    };
    return cases;
}

} // namespace gatehold::testing
