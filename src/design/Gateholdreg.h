#pragma once

#include "gatehold_export.h"

namespace gatehold {

// Called once by a form designer when it has loaded the library, with itself
// set as the designer host: puts TGatehold on the palette page "Hollowmere"
// and gives its TableDir and TableName their editors, TDirProperty and
// TFileProperty.
GATEHOLD_EXPORT void Register();

} // namespace gatehold
