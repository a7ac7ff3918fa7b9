// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

#include "Component.h"

#include <map>
#include <string>
#include <vector>

namespace gatehold {

struct GATEHOLD_NO_EXPORT TComponent::Private {
    TComponent *owner = nullptr;
    std::vector<TComponent *> components; // owned, in creation order
    TComponentState state;
    int tag = 0;
    std::map<std::string, std::string, std::less<>> environmentReferences; // property -> variable
};

} // namespace gatehold
