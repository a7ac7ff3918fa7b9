// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

/// \file
/// \brief What a kind of table can do, as a table or its driver answers it.

#include "gatehold_export.h"

#include <string>

namespace gatehold {

/// \brief One thing a table may or may not do, asked of an opened table
/// (TTable::HasFeature) or of the driver of a location before any table
/// there is opened, as QSqlDriver::hasFeature is asked.
///
/// A table file and a shared-login server table are checked by the client:
/// whoever can write them can change every rule. A server-secured table is
/// checked by its server, where each person logs in as himself.
enum class TTableFeature {
    ServerChecksPasswords, ///< the server checks each person's password; the client reads none
    TablePassword,         ///< a table password guards the way in (asked of a table: it has one)
    Settings,              ///< the table keeps settings the client reads and writes
    ClientLockoutAndTrail, ///< the client counts failed logins and writes the trail
    PersonalLogins,        ///< each person logs in to the server as himself
};

/// \brief The feature's name as messages give it, e.g. "settings".
GATEHOLD_EXPORT std::string TableFeatureName(TTableFeature feature);

/// \brief Raises the error that says `table` cannot do `feature`: one
/// wording for every refusal of a kind of table.
/// \param table the table as messages name it
/// \param feature what it was asked to do
/// \throws EDBEngineError with TDBErrorCode::NotSupported, always
[[noreturn]] GATEHOLD_EXPORT void RefuseFeature(const std::string &table, TTableFeature feature);

} // namespace gatehold
