// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "pg/LibPq_p.h"

#include "DBErrors.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <string>

namespace gatehold::libpq {

namespace {

constexpr const char *kLibrary = "libpq.so.5";

// Loaded once; the handle is never closed, as libpq keeps process-wide
// state (its TLS and Kerberos set-up) for the life of the process.
Functions load()
{
    void *handle = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char *why = ::dlerror();
        throw EDatabaseError(std::string("A PostgreSQL server needs the client library ") + kLibrary
                             + ", which could not be loaded: " + (why ? why : "unknown reason")
                             + " (install libpq5)");
    }
    Functions f;
    std::string missing;
#define GATEHOLD_LIBPQ_RESOLVE(name)                                                           \
    f.name = reinterpret_cast<decltype(f.name)>(::dlsym(handle, #name));                       \
    if (!f.name)                                                                               \
        missing += std::string(missing.empty() ? "" : ", ") + #name;
    GATEHOLD_LIBPQ_FUNCTIONS(GATEHOLD_LIBPQ_RESOLVE)
#undef GATEHOLD_LIBPQ_RESOLVE
    if (!missing.empty()) {
        ::dlclose(handle);
        throw EDatabaseError(std::string("The PostgreSQL client library ") + kLibrary
                             + " is too old: it lacks " + missing);
    }
    return f;
}

} // namespace

const Functions &Loaded()
{
    // Every libpq call passes here: once loaded, one atomic read.
    static std::atomic<const Functions *> ready{nullptr};
    if (const Functions *f = ready.load(std::memory_order_acquire))
        return *f;
    static std::mutex lock;
    static Functions functions;
    std::lock_guard guard(lock);
    if (!ready.load(std::memory_order_relaxed)) {
        functions = load();
        ready.store(&functions, std::memory_order_release);
    }
    return functions;
}

} // namespace gatehold::libpq
