// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// A table password held in the session while an object lives.

#include "Session.h"
#include "gatehold_export.h"

#include <utility>

namespace gatehold {

// One password in the session for the life of the object (or until Clear):
// each add is undone by one remove, and the bytes are wiped when dropped.
class GATEHOLD_EXPORT TSessionPassword {
public:
    TSessionPassword() = default;
    explicit TSessionPassword(TEncipheredPassword password) { Set(std::move(password)); }
    ~TSessionPassword() { Clear(); }
    TSessionPassword(const TSessionPassword &) = delete;
    TSessionPassword &operator=(const TSessionPassword &) = delete;

    // Replaces the password this object put in the session.
    void Set(TEncipheredPassword password);
    void Clear() noexcept;
    const TEncipheredPassword &Value() const noexcept { return password_; }

private:
    TEncipheredPassword password_;
    bool inSession_ = false;
};

} // namespace gatehold
