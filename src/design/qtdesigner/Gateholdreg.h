// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

namespace gatehold {

// Called once by a form designer when it has loaded the plugin, with itself
// set as the designer host: puts TGatehold on the palette page "Hollowmere"
// and gives its TableDir and TableName their editors, TDirProperty and
// TFileProperty.
void Register();

} // namespace gatehold
