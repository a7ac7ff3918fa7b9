// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

#include <DesignIntf.h>

#include <string>
#include <utility>
#include <vector>

namespace gatehold::qtdesigner {

// What the library's Register() asks of a designer for TGatehold: its
// palette page, and an editor class for some of its properties.
struct Registration {
    std::string page;
    std::vector<std::pair<std::string, TPropertyEditorClass>> editors; // property, class
};

// Runs Register() once, with a host that records what it is told.
const Registration &RecordedRegistration();

} // namespace gatehold::qtdesigner
