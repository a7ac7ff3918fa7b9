// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

#include "StringProperty.h"

namespace gatehold {

// The editor of TGatehold's TableDir: a directory chooser.
class TDirProperty : public TStringProperty {
public:
    using TStringProperty::TStringProperty;

    // Opens the chooser at the current directory, or at the designer's own
    // program directory when that one does not exist; a confirmed directory,
    // with its trailing separator, is assigned.
    void Edit() override;
    TPropertyAttributes GetAttributes() const override;
};

} // namespace gatehold
