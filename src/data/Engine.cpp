// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// The engine interface's own code: what every engine shares without
// overriding it.

#include "Engine.h"

#include "DBErrors.h"

#include <utility>

namespace gatehold::engine {

Query::~Query() = default;
Table::~Table() = default;
SideTable::~SideTable() = default;

void SideTable::RemoveWhere(int, const Value &)
{
    // Every side table that does not override this refuses the write.
    throw EDatabaseError("This side table is not written here");
}
Driver::~Driver() = default;

bool Driver::HasFeature(TTableFeature feature) const
{
    // Drivers have every feature but the two that need a server checking logins.
    return feature != TTableFeature::ServerChecksPasswords
           && feature != TTableFeature::PersonalLogins;
}

bool Table::HasFeature(TTableFeature feature) const
{
    switch (feature) {
    case TTableFeature::TablePassword:
        // A table password exists only while a verifier is kept.
        return !Verifier().empty();
    case TTableFeature::Settings:
    case TTableFeature::ClientLockoutAndTrail:
        return true;
    case TTableFeature::ServerChecksPasswords:
    case TTableFeature::PersonalLogins:
        return false;
    }
    // Reached only for a value outside the listed enumerators.
    return false;
}

std::optional<Row> Query::Step(const Row *from, bool forward)
{
    // A single step is a Range with nothing skipped and a limit of one.
    std::vector<Row> rows = Range(from, forward, 0, 1);
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

} // namespace gatehold::engine
