// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// The driver registry: which engine serves a location.

#include "Engine.h"
#include "pg/PgEngine_p.h"
#include "sqlite/SqliteDriver_p.h"

#include <memory>
#include <utility>
#include <vector>

namespace gatehold::engine {

namespace {

std::vector<std::shared_ptr<Driver>> &drivers()
{
    // Made here, at the first use, so that no driver depends on the order in
    // which static objects are made.
    static std::vector<std::shared_ptr<Driver>> registered{MakeFileDriver(),
                                                           MakeServerDriver()};
    return registered;
}

} // namespace

void RegisterDriver(std::shared_ptr<Driver> driver)
{
    drivers().push_back(std::move(driver));
}

Driver &DriverFor(const std::string &location)
{
    auto &all = drivers();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if ((*it)->Serves(location))
            return **it;
    return *all.front();
}

} // namespace gatehold::engine
