// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

#include "gatehold_export.h"

#include <exception>

namespace gatehold {

// What the widgets library lends Application while it is loaded: this
// library knows no windows, yet an uncaught exception is shown in a box and a
// request to end must wait for a modal window's own loop.
struct TApplicationGui {
    // Shows the message in an error box; false when the program has no GUI.
    bool (*showException)(const std::exception &e) = nullptr;
    // Whether a modal window is up; quitting now would end its loop instead.
    bool (*modalWindowUp)() = nullptr;
};

// Replaces what was lent before; an empty one takes it back.
GATEHOLD_EXPORT void SetApplicationGui(const TApplicationGui &gui) noexcept;

} // namespace gatehold
