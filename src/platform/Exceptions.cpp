// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "Exceptions.h"

#include <utility>

namespace gatehold {

// Out-of-line destructors anchor each class's type information in the
// library, so a catch in an application matches what the library throws.
Exception::Exception(std::string message) : message_(std::move(message)) {}
Exception::~Exception() = default;
const char *Exception::what() const noexcept { return message_.c_str(); }

int Exception::TextId() const noexcept { return 0; }

EComponentError::~EComponentError() = default;
EReadError::~EReadError() = default;
EConvertError::~EConvertError() = default;

} // namespace gatehold
