// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

/// \file
/// A table password held in the session while an object lives.

#include "Session.h"
#include "gatehold_export.h"

#include <utility>

namespace gatehold {

/// \brief One password in the session for the life of the object (or until
/// Clear).
///
/// Each add is undone by one remove, and the bytes are wiped when dropped.
class GATEHOLD_EXPORT TSessionPassword {
public:
    /// No password in the session.
    TSessionPassword() = default;
    /// Puts `password` in the session, as Set does.
    explicit TSessionPassword(TEncipheredPassword password) { Set(std::move(password)); }
    /// Takes the password out of the session, as Clear does.
    ~TSessionPassword() { Clear(); }
    TSessionPassword(const TSessionPassword &) = delete;
    TSessionPassword &operator=(const TSessionPassword &) = delete;

    /// Replaces the password this object put in the session.
    void Set(TEncipheredPassword password);
    /// Takes the password this object put there out of the session, and
    /// wipes it.
    void Clear() noexcept;
    /// \return The password held; empty after Clear.
    const TEncipheredPassword &Value() const noexcept { return password_; }

private:
    TEncipheredPassword password_;
    bool inSession_ = false;
};

} // namespace gatehold
