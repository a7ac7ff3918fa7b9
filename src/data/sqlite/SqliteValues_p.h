// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// How values travel between the engine and a statement: a row's field
// values, and the literals of a filter.

#include "Engine.h"
#include "SqlText_p.h"
#include "sqlite/SqliteConnection_p.h"

namespace gatehold::sqlite {

// A value bound into a query: bytes as text or blob, or a number.
void BindLiteral(Statement &s, const engine::Literal &literal);
// A field value as the file stores it.
void BindValue(Statement &s, TFieldType type, const engine::Value &value);
// The value of `column` as the file holds it, an empty (NULL) one included.
engine::Value ReadValue(const Statement &s, int column);

} // namespace gatehold::sqlite
