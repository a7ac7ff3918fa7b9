// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// The details the trail gives of a change to the users, "%s" standing for a
// value: the client fills them in here, and a server-secured table's
// functions with format(), so that both trails read alike.

#include <initializer_list>
#include <string>
#include <string_view>

namespace gatehold::security {

namespace AuditDetail {
inline constexpr char UserCreated[] = "access %s";            // the level
inline constexpr char UserRenamed[] = "user name, was '%s'";  // the name before
inline constexpr char RealNameChanged[] = "real name";
inline constexpr char AccessChanged[] = "from %s to %s";      // the levels before and after
} // namespace AuditDetail

// `pattern` with each "%s" replaced by the next of `values`.
inline std::string FormatDetail(std::string_view pattern, std::initializer_list<std::string> values)
{
    std::string text;
    auto next = values.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's'
            && next != values.end()) {
            text += *next++;
            ++i;
        } else {
            text += pattern[i];
        }
    }
    return text;
}

} // namespace gatehold::security
