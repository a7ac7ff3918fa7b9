// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// Filter expressions come from applications and, through them, from people;
// the parser must refuse any text with EDatabaseError and nothing else.

#include "DBErrors.h"
#include "FilterExpression.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    try {
        gatehold::data::ParseFilter(std::string_view(reinterpret_cast<const char *>(data), size));
    } catch (const gatehold::EDatabaseError &) {
        // A malformed expression, refused as documented.
    }
    return 0;
}
