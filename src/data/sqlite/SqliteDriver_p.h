// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// The file engine's entry: opening a table file, and the driver that serves
// every location no other driver claims, a directory of table files.

#include "Engine.h"

#include <memory>
#include <string>

namespace gatehold::engine {

// Opens a table file; reads its layout, no rows.
std::unique_ptr<Table> OpenTable(const std::string &fileName, const OpenOptions &options);

// Table files in a directory, named as TableFileName names them.
std::shared_ptr<Driver> MakeFileDriver();

} // namespace gatehold::engine
