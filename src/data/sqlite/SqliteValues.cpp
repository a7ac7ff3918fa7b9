// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "sqlite/SqliteValues_p.h"

#include <variant>

namespace gatehold::sqlite {

using engine::Literal;
using engine::Value;

void BindLiteral(Statement &s, const Literal &literal)
{
    // Each literal kind is bound as the matching SQLite type.
    switch (literal.kind) {
    case Literal::Text: s.bindText(literal.bytes); break;
    case Literal::Blob: s.bindBlob(literal.bytes); break;
    case Literal::Int: s.bindInt(literal.integer); break;
    case Literal::Real: s.bindReal(literal.real); break;
    }
}

void BindValue(Statement &s, TFieldType type, const Value &value)
{
    // An integer is bound as an integer whatever the field type.
    if (const auto *i = std::get_if<std::int64_t>(&value)) {
        s.bindInt(*i);
        return;
    }
    // Our files hold no empty values, but a damaged or foreign row may.
    if (std::holds_alternative<std::monostate>(value)) {
        s.bindNull();
        return;
    }
    const std::string &bytes = std::get<std::string>(value);
    // Bytes are bound as a blob only for a blob field, and as text for every other type.
    if (type == ftBlob)
        s.bindBlob(bytes);
    else
        s.bindText(bytes);
}

Value ReadValue(const Statement &s, int column)
{
    // Only NULL and INTEGER keep their own kinds. Text, blobs and any other type come back as the
    // bytes that columnBytes gives.
    switch (sqlite3_column_type(s.get(), column)) {
    case SQLITE_NULL: return std::monostate();
    case SQLITE_INTEGER: return s.columnInt(column);
    default: return s.columnBytes(column);
    }
}

} // namespace gatehold::sqlite
