// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include <gatehold/Version.h>

namespace gatehold {

// The header's string as this library was built: a program compiled against
// an older header still learns what it runs with.
const char *VersionString()
{
    return GATEHOLD_VERSION_STRING;
}

} // namespace gatehold
