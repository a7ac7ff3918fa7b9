// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "TableFeatures.h"

#include "DBErrors.h"

namespace gatehold {

// This text is spliced into RefuseFeature's message. A value outside the enum falls through the
// switch to "feature N".
std::string TableFeatureName(TTableFeature feature)
{
    switch (feature) {
    case TTableFeature::ServerChecksPasswords:
        return "passwords checked by its server";
    case TTableFeature::TablePassword:
        return "a table password";
    case TTableFeature::Settings:
        return "settings written by its programs";
    case TTableFeature::ClientLockoutAndTrail:
        return "a lockout and a trail written by its programs";
    case TTableFeature::PersonalLogins:
        return "each person logging in to its server as himself";
    }
    return "feature " + std::to_string(int(feature));
}

void RefuseFeature(const std::string &table, TTableFeature feature)
{
    // For example, ("u.db", Settings) raises "Table 'u.db' is not a kind of table with settings
    // written by its programs".
    throw EDBEngineError(TDBErrorCode::NotSupported,
                         "Table '" + table + "' is not a kind of table with "
                             + TableFeatureName(feature));
}

} // namespace gatehold
