// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

/// \file
/// Parts of file names, and whether a directory exists.

#include "gatehold_export.h"

#include <string>
#include <string_view>

namespace gatehold {

/// \return The directory part of a file name, with its trailing separator;
///         "" when the name has no directory part.
GATEHOLD_EXPORT std::string ExtractFilePath(std::string_view fileName);
/// \return The part of a file name after the last separator.
GATEHOLD_EXPORT std::string ExtractFileName(std::string_view fileName);
/// \return Whether `directory` names an existing directory.
GATEHOLD_EXPORT bool DirectoryExists(std::string_view directory);

} // namespace gatehold
