// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

#include "StringProperty.h"

namespace gatehold {

// The editor of TGatehold's TableName: a dialog that chooses an existing
// table file.
class TFileProperty : public TStringProperty {
public:
    using TStringProperty::TStringProperty;

    // Opens the dialog in LastTableDir with the current name preselected. A
    // chosen file's directory becomes LastTableDir, then its name is
    // assigned, so that the component follows it there (unless UseAppDir).
    void Edit() override;
    TPropertyAttributes GetAttributes() const override;
};

} // namespace gatehold
