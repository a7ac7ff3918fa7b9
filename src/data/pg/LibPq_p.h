// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// libpq, loaded on first use, as Qt loads its SQL drivers: a program whose
// tables are files never maps it (nor the Kerberos, LDAP and TLS libraries
// it pulls in), and one without it installed still runs on files. Call
// sites write libpq::PQexec(...) for PQexec(...); the types and constants
// are libpq's own.

#include <libpq-fe.h>

namespace gatehold::libpq {

// Every libpq function the library calls.
#define GATEHOLD_LIBPQ_FUNCTIONS(X)                                                            \
    X(PQclear)                                                                                 \
    X(PQcmdTuples)                                                                             \
    X(PQconnectPoll)                                                                           \
    X(PQconnectStartParams)                                                                    \
    X(PQconnectdbParams)                                                                       \
    X(PQconsumeInput)                                                                          \
    X(PQconnectionNeedsPassword)                                                               \
    X(PQconnectionUsedPassword)                                                                \
    X(PQconninfo)                                                                              \
    X(PQconninfoFree)                                                                          \
    X(PQconninfoParse)                                                                         \
    X(PQencryptPasswordConn)                                                                   \
    X(PQerrorMessage)                                                                          \
    X(PQfinish)                                                                                \
    X(PQfreemem)                                                                               \
    X(PQftype)                                                                                 \
    X(PQgetisnull)                                                                             \
    X(PQgetlength)                                                                             \
    X(PQgetResult)                                                                             \
    X(PQgetvalue)                                                                              \
    X(PQisBusy)                                                                                \
    X(PQnfields)                                                                               \
    X(PQfname)                                                                                 \
    X(PQntuples)                                                                               \
    X(PQreset)                                                                                 \
    X(PQresultErrorField)                                                                      \
    X(PQresultErrorMessage)                                                                    \
    X(PQresultStatus)                                                                          \
    X(PQsendPrepare)                                                                           \
    X(PQsendQuery)                                                                             \
    X(PQsendQueryParams)                                                                       \
    X(PQsendQueryPrepared)                                                                     \
    X(PQsetErrorVerbosity)                                                                     \
    X(PQsetNoticeProcessor)                                                                    \
    X(PQsocket)                                                                                \
    X(PQstatus)

struct Functions {
#define GATEHOLD_LIBPQ_POINTER(name) decltype(&::name) name = nullptr;
    GATEHOLD_LIBPQ_FUNCTIONS(GATEHOLD_LIBPQ_POINTER)
#undef GATEHOLD_LIBPQ_POINTER
};

// libpq's functions, loaded (dlopen "libpq.so.5") at the first call of the
// process. Raises EDatabaseError, naming the library, when it cannot be
// loaded or lacks one of them; a later call tries again.
const Functions &Loaded();

// The qualified name keeps libpq's own global declaration out of the call.
#define GATEHOLD_LIBPQ_FORWARD(name)                                                           \
    template <class... Args>                                                                   \
    inline auto name(Args... args)                                                             \
    {                                                                                          \
        return Loaded().name(args...);                                                         \
    }
GATEHOLD_LIBPQ_FUNCTIONS(GATEHOLD_LIBPQ_FORWARD)
#undef GATEHOLD_LIBPQ_FORWARD

} // namespace gatehold::libpq
