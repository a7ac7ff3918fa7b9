// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "PgValues_p.h"

#include "SqlText_p.h"

#include <bit>
#include <utility>

namespace gatehold::engine::pg {

namespace {

// Reads `size` bytes most significant first into the low end of `bits`. This is the server's
// binary form of int8, int4, int2 and bool, so `size` runs from 1 to 8.
std::int64_t readBigEndian(const char *p, int size)
{
    std::uint64_t bits = 0;
    for (int i = 0; i < size; ++i)
        bits = (bits << 8) | static_cast<unsigned char>(p[i]);
    // Sign-extends the narrower integers.
    const int shift = 64 - 8 * size;
    // The left shift puts the value's top bit at bit 63, and the arithmetic right shift brings it
    // back, copying that bit. For example, an int2 of bytes ff fe gives 0xfffe, which shifted 48
    // each way becomes -2.
    return static_cast<std::int64_t>(bits << shift) >> shift;
}

} // namespace

[[noreturn]] void Raise(TDBErrorCode code, const std::string &message)
{
    throw EDBEngineError(code, message);
}

// Writes the value as eight bytes, most significant first, which is int8's binary form. For
// example, 258 gives 00 00 00 00 00 00 01 02.
Param IntParam(std::int64_t value)
{
    std::uint64_t bits = static_cast<std::uint64_t>(value);
    std::string bytes(8, '\0');
    for (int i = 7; i >= 0; --i, bits >>= 8)
        bytes[std::size_t(i)] = char(bits & 0xff);
    return {kInt8, std::move(bytes)};
}

// float8's binary form is the double's IEEE 754 bits in the same byte order, so the int8 encoding
// of those bits is reused and only the type id changes.
Param RealParam(double value)
{
    Param p = IntParam(static_cast<std::int64_t>(std::bit_cast<std::uint64_t>(value)));
    p.type = kFloat8;
    return p;
}

// Integer fields take an integer, or text that parses as one; other text is refused. Other fields
// go as bytea for blobs and text otherwise, with integers written out in decimal.
Param FieldParam(const TFieldDef &field, const Value &value)
{
    if (IsIntegerField(field.DataType)) {
        if (const auto *i = std::get_if<std::int64_t>(&value))
            return IntParam(*i);
        if (const auto *text = std::get_if<std::string>(&value)) {
            if (const auto i = ParseInteger(*text))
                return IntParam(*i);
            Raise(TDBErrorCode::ConstraintViolation,
                  "Field '" + field.Name + "' holds integers, and '" + *text + "' is not one");
        }
        // Any other value, the empty one included, is sent as a NULL int8.
        return {kInt8, std::nullopt};
    }
    const Oid type = field.DataType == ftBlob ? kBytea : kText;
    if (const auto *text = std::get_if<std::string>(&value))
        return {type, *text};
    if (const auto *i = std::get_if<std::int64_t>(&value))
        return {type, std::to_string(*i)};
    return {type, std::nullopt};
}

// Only integer and bool columns become integers. Every other type, text and numeric included,
// comes back as its raw bytes.
Value ReadValue(const PGresult *r, int row, int column)
{
    if (libpq::PQgetisnull(r, row, column))
        return std::monostate();
    const char *p = libpq::PQgetvalue(r, row, column);
    const int size = libpq::PQgetlength(r, row, column);
    switch (libpq::PQftype(r, column)) {
    case kInt8:
    case kInt4:
    case kInt2:
    case kBool: return readBigEndian(p, size);
    default: return std::string(p, std::size_t(size));
    }
}

// A NULL column, or a column of any non-integer type, gives 0, even text such as "5".
std::int64_t ReadInteger(const PGresult *r, int row, int column)
{
    const Value v = ReadValue(r, row, column);
    const auto *i = std::get_if<std::int64_t>(&v);
    return i ? *i : 0;
}

} // namespace gatehold::engine::pg
