// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// What the PostgreSQL engine sends and reads: values in the server's binary
// form, both ways, so that bytes arrive as they were sent; results that clear
// themselves; and the engine errors every part of the engine raises.

#include "DBErrors.h"
#include "Engine.h"
#include "FieldDefs.h"

#include "pg/LibPq_p.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace gatehold::engine::pg {

// The server's type ids of the types we send and read.
constexpr Oid kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25,
              kFloat8 = 701, kVarchar = 1043;

[[noreturn]] void Raise(TDBErrorCode code, const std::string &message);

struct ResultDeleter {
    void operator()(PGresult *r) const noexcept { libpq::PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// A value sent to the server, in binary form; no bytes: NULL.
struct Param {
    Oid type = kText;
    std::optional<std::string> bytes;
};

Param IntParam(std::int64_t value);
Param RealParam(double value);
// A field's value as the server stores it.
Param FieldParam(const TFieldDef &field, const Value &value);

// A column of a result in binary form: integers (and booleans) as integers,
// everything else as bytes.
Value ReadValue(const PGresult *r, int row, int column);
// The same, 0 when it is empty or no integer.
std::int64_t ReadInteger(const PGresult *r, int row, int column);

} // namespace gatehold::engine::pg
