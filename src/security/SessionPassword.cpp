// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "SessionPassword.h"

namespace gatehold {

void TSessionPassword::Set(TEncipheredPassword password)
{
    // Clearing first removes and wipes any password this object added earlier, so each add is
    // matched by one remove.
    Clear();
    password_ = std::move(password);
    Session->AddPassword(password_);
    // Set only after AddPassword returns, so a throw there leaves Clear nothing to remove.
    inSession_ = true;
}

void TSessionPassword::Clear() noexcept
{
    if (inSession_) {
        inSession_ = false;
        Session->RemovePassword(password_);
    }
    password_.Wipe();
}

} // namespace gatehold
