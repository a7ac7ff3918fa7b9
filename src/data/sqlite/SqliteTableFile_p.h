// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// Table files as the file engine makes and checks them; the public
// functions of TableFile.h reach them through the file driver.

#include "Engine.h"
#include "TableFile.h"

#include <functional>
#include <string>
#include <vector>

namespace gatehold::engine {

// Builds the file under a temporary name beside `fileName`, lets `fill`
// write the first rows, and only then moves it into place. The file has
// `fileMode` from the start, whatever the umask.
void CreateTableFile(const std::string &fileName, const TTableDef &definition,
                     const std::string &verifier, const std::function<void(Table &)> &fill,
                     unsigned fileMode = kTableFileMode);
std::vector<std::string> CheckTableFile(const std::string &fileName, const TTableDef &needs);
bool IsTableFileProtected(const std::string &fileName);

} // namespace gatehold::engine
