// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

/// \file
/// The Kerberos ticket that the person at this desktop holds, as libpq would
/// present it to a server that checks its persons with GSSAPI: who it says he
/// is, and for how much longer.

#include "gatehold_export.h"

#include <cstdint>
#include <optional>
#include <string>

namespace gatehold {

/// A ticket of the default credentials cache (KRB5CCNAME, or the system's).
struct TKerberosTicket {
    std::string Principal;       ///< as Kerberos names him: "amy@EXAMPLE.ORG"
    std::string Name;            ///< the principal without its realm: the role he signs on as
    std::int64_t SecondsLeft = 0; ///< before the ticket expires
};

/// \brief The ticket the person holds, read through the system's GSSAPI
/// library (libgssapi_krb5.so.2, loaded on first use).
/// \param why Set, when there is no usable ticket, to the reason: none in the
///        cache, one that has expired, no Kerberos library.
/// \return The ticket; nullopt when there is none that a server would take.
GATEHOLD_EXPORT std::optional<TKerberosTicket> KerberosTicket(std::string *why = nullptr);

} // namespace gatehold
