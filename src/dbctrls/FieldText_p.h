// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

#include "FieldDefs.h"

#include <QString>

#include <string>

namespace gatehold::dbctrls {

// How a stored value is shown: text is UTF-8; bytes (a BLOB field) are shown
// one character per byte, so that every byte is seen and none is dropped.
inline QString FieldText(const std::string &value, TFieldType type)
{
    if (type == ftBlob)
        return QString::fromLatin1(value.data(), qsizetype(value.size()));
    return QString::fromUtf8(value.data(), qsizetype(value.size()));
}

// The other way: what a person typed, as the field stores it.
inline std::string FieldValue(const QString &text, TFieldType type)
{
    return type == ftBlob ? text.toLatin1().toStdString() : text.toStdString();
}

} // namespace gatehold::dbctrls
