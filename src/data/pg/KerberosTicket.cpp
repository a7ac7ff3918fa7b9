// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "KerberosTicket.h"

#include <dlfcn.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <type_traits>
#include <utility>

namespace gatehold {

namespace {

// The few GSSAPI calls needed, in the C interface every GSSAPI library
// shares (RFC 2744). The library is loaded as libpq is, on first use, so a
// program on table files never maps it; libpq itself links it, so wherever
// a server can be reached with Kerberos it is there.
using OM_uint32 = std::uint32_t;
struct gss_name_struct;
struct gss_cred_id_struct;
using gss_name_t = gss_name_struct *;
using gss_cred_id_t = gss_cred_id_struct *;
struct gss_OID_desc {
    OM_uint32 length;
    void *elements;
};
using gss_OID = gss_OID_desc *;
struct gss_OID_set_desc {
    std::size_t count;
    gss_OID elements;
};
using gss_OID_set = gss_OID_set_desc *;
struct gss_buffer_desc {
    std::size_t length;
    void *value;
};
using gss_cred_usage_t = int;

constexpr OM_uint32 kRoutineErrorMask = 0377u << 16;
constexpr OM_uint32 kCallingErrorMask = 0377u << 24;
constexpr OM_uint32 kNoCredentials = 7u << 16;
constexpr OM_uint32 kCredentialsExpired = 11u << 16;
constexpr OM_uint32 kIndefinite = 0xffffffffu;
constexpr int kGssCode = 1;
constexpr int kMechCode = 2;

struct Gssapi {
    OM_uint32 (*inquireCred)(OM_uint32 *, gss_cred_id_t, gss_name_t *, OM_uint32 *,
                             gss_cred_usage_t *, gss_OID_set *) = nullptr;
    OM_uint32 (*displayName)(OM_uint32 *, gss_name_t, gss_buffer_desc *, gss_OID *) = nullptr;
    OM_uint32 (*releaseName)(OM_uint32 *, gss_name_t *) = nullptr;
    OM_uint32 (*releaseBuffer)(OM_uint32 *, gss_buffer_desc *) = nullptr;
    OM_uint32 (*displayStatus)(OM_uint32 *, OM_uint32, int, gss_OID, OM_uint32 *,
                               gss_buffer_desc *) = nullptr;
    std::string failure; // why it could not be loaded
};

constexpr const char *kLibrary = "libgssapi_krb5.so.2";

// Loaded once and never closed: the library keeps process-wide state.
const Gssapi &loaded()
{
    static Gssapi gss;
    static std::once_flag once;
    std::call_once(once, [] {
        void *handle = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char *why = ::dlerror();
            gss.failure = std::string("the Kerberos library ") + kLibrary + " cannot be loaded ("
                          + (why ? why : "unknown reason") + "; install libgssapi-krb5-2)";
            return;
        }
        const auto resolve = [&](auto &function, const char *name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
                ::dlsym(handle, name));
            if (!function && gss.failure.empty())
                gss.failure = std::string("the Kerberos library ") + kLibrary + " lacks " + name;
        };
        resolve(gss.inquireCred, "gss_inquire_cred");
        resolve(gss.displayName, "gss_display_name");
        resolve(gss.releaseName, "gss_release_name");
        resolve(gss.releaseBuffer, "gss_release_buffer");
        resolve(gss.displayStatus, "gss_display_status");
    });
    return gss;
}

// The library's own words for a failure: the general part, then the
// mechanism's ("No Kerberos credentials available (default cache: ...)").
std::string statusText(const Gssapi &gss, OM_uint32 major, OM_uint32 minor)
{
    std::string text;
    for (const auto &[code, type] : {std::pair{major, kGssCode}, std::pair{minor, kMechCode}}) {
        if (type == kMechCode && code == 0)
            continue;
        OM_uint32 context = 0;
        do {
            OM_uint32 ignored = 0;
            gss_buffer_desc message{0, nullptr};
            if (gss.displayStatus(&ignored, code, type, nullptr, &context, &message) != 0)
                break;
            if (message.length > 0)
                text += (text.empty() ? "" : ": ")
                        + std::string(static_cast<const char *>(message.value), message.length);
            gss.releaseBuffer(&ignored, &message);
        } while (context != 0);
    }
    return text;
}

} // namespace

std::optional<TKerberosTicket> KerberosTicket(std::string *why)
{
    const auto none = [why](std::string reason) -> std::optional<TKerberosTicket> {
        if (why)
            *why = std::move(reason);
        return std::nullopt;
    };
    const Gssapi &gss = loaded();
    if (!gss.failure.empty())
        return none(gss.failure);
    OM_uint32 minor = 0;
    gss_name_t name = nullptr;
    OM_uint32 lifetime = 0;
    // No handle: the default credentials, the ones libpq would present.
    const OM_uint32 major =
        gss.inquireCred(&minor, nullptr, &name, &lifetime, nullptr, nullptr);
    if ((major & (kRoutineErrorMask | kCallingErrorMask)) != 0) {
        const OM_uint32 routine = major & kRoutineErrorMask;
        if (name)
            gss.releaseName(&minor, &name);
        if (routine == kCredentialsExpired)
            return none("the Kerberos ticket has expired (kinit gets a new one)");
        if (routine == kNoCredentials)
            return none("no Kerberos ticket (kinit gets one): " + statusText(gss, major, minor));
        return none("the Kerberos ticket cannot be read: " + statusText(gss, major, minor));
    }
    gss_buffer_desc shown{0, nullptr};
    TKerberosTicket ticket;
    if (gss.displayName(&minor, name, &shown, nullptr) == 0) {
        ticket.Principal.assign(static_cast<const char *>(shown.value), shown.length);
        gss.releaseBuffer(&minor, &shown);
    }
    gss.releaseName(&minor, &name);
    if (ticket.Principal.empty())
        return none("the Kerberos ticket names nobody");
    if (lifetime == 0)
        return none("the Kerberos ticket of " + ticket.Principal
                    + " has expired (kinit gets a new one)");
    ticket.SecondsLeft = lifetime == kIndefinite ? INT64_MAX : std::int64_t(lifetime);
    // The realm follows the last "@"; a role is named by what comes before.
    ticket.Name = ticket.Principal.substr(0, ticket.Principal.rfind('@'));
    return ticket;
}

} // namespace gatehold
