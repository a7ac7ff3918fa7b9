// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "DBErrors.h"

#include <utility>

namespace gatehold {

EDatabaseError::~EDatabaseError() = default;

EDBEngineError::EDBEngineError(TDBErrorCode code, std::string message)
    : EDatabaseError(std::move(message)), code_(code)
{
}

EDBEngineError::~EDBEngineError() = default;

} // namespace gatehold
