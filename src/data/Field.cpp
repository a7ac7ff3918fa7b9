// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "Field.h"

#include "DataSetPrivate_p.h"
#include "DBErrors.h"
#include "Exceptions.h"

#include <charconv>
#include <climits>

namespace gatehold {

using engine::Value;

TField::TField(TDataSet *dataSet, int index, TFieldDef def)
    : dataSet_(dataSet), index_(index), def_(std::move(def))
{
}

// A 64-bit integer reads as its decimal text and text reads as stored; NULL and every other
// alternative read as empty.
std::string TField::AsString() const
{
    const Value &v = dataSet_->d->value(index_);
    if (const auto *i = std::get_if<std::int64_t>(&v))
        return std::to_string(*i);
    if (const auto *s = std::get_if<std::string>(&v))
        return *s;
    return {};
}

namespace {

// Empty text reads as 0. Otherwise from_chars must consume every byte: "-7" passes, while "+5", "
// 5", "12a" and a value beyond 64 bits throw.
std::int64_t parseWhole(const std::string &text, const std::string &field)
{
    if (text.empty())
        return 0;
    std::int64_t value = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size())
        throw EConvertError("'" + text + "' is not a valid integer value for field '" + field
                            + "'");
    return value;
}

} // namespace

long long TField::AsLargeInt() const
{
    const Value &v = dataSet_->d->value(index_);
    if (const auto *i = std::get_if<std::int64_t>(&v))
        return *i;
    if (const auto *s = std::get_if<std::string>(&v))
        return parseWhole(*s, FieldName());
    return 0;
}

// AsLargeInt parses any text first, so a stored 3000000000 then throws here rather than wrapping.
int TField::AsInteger() const
{
    const long long value = AsLargeInt();
    if (value < INT_MIN || value > INT_MAX)
        throw EConvertError("The value of field '" + FieldName() + "' (" + std::to_string(value)
                            + ") does not fit an integer");
    return int(value);
}

bool TField::IsNull() const
{
    return std::holds_alternative<std::monostate>(dataSet_->d->value(index_));
}

void TField::SetAsString(const std::string &value)
{
    // All checks and the parse run before the buffer is written, so a rejected write leaves the
    // value and its modified flag unchanged.
    TDataSet::Private &p = *dataSet_->d;
    dataSet_->CheckActive();
    if (p.state != dsEdit && p.state != dsInsert)
        throw EDatabaseError("Cannot write field '" + FieldName()
                             + "': the dataset is not in edit or insert mode");
    if (ReadOnly())
        throw EDatabaseError("Field '" + FieldName() + "' cannot be modified");
    Value stored;
    // Only integer fields are converted, and for them an empty text stores 0, not NULL. Other
    // types, bytes included, keep the text.
    if (DataType() == ftInteger)
        stored = parseWhole(value, FieldName());
    else
        stored = value;
    p.buffer.values[std::size_t(index_)] = std::move(stored);
    p.modified[std::size_t(index_)] = true;
    p.notifyData(this);
}

void TField::SetAsInteger(int value)
{
    // This shares SetAsString's checks, and an integer field parses the text back.
    SetAsString(std::to_string(value));
}

} // namespace gatehold
