// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "FieldDefs_p.h"

#include "Strings.h"

namespace gatehold {

const char *FieldTypeName(TFieldType type) noexcept
{
    // The switch covers the four enumerators, so only a value outside them, cast into the enum,
    // reaches the fallback.
    switch (type) {
    case ftString: return "text";
    case ftInteger: return "integer";
    case ftAutoInc: return "auto-increment";
    case ftBlob: return "bytes";
    }
    return "unknown";
}

namespace data {

// Splits at every ';' without trimming or dropping empty pieces. "A;;B" gives {"A", "", "B"}, and
// "A;" gives {"A", ""} because the last remove_prefix leaves an empty view that is still emplaced.
std::vector<std::string> SplitFieldNames(std::string_view names)
{
    std::vector<std::string> result;
    if (names.empty())
        return result;
    for (;;) {
        const std::size_t end = names.find(';');
        result.emplace_back(names.substr(0, end));
        if (end == std::string_view::npos)
            return result;
        names.remove_prefix(end + 1);
    }
}

// The first match wins, so a later name that differs only in case is never found.
int FindFieldDef(const std::vector<TFieldDef> &fields, std::string_view name)
{
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (SameText(fields[i].Name, name))
            return int(i);
    return -1;
}

std::string FieldProblem(const std::vector<TFieldDef> &fields, const TFieldDef &need)
{
    const int index = FindFieldDef(fields, need.Name);
    if (index < 0)
        return "lacks the field '" + need.Name + "'";
    const TFieldType type = fields[std::size_t(index)].DataType;
    // The type must match exactly: an auto-increment field does not serve a need for an integer
    // one.
    if (type != need.DataType)
        return "field '" + need.Name + "' holds " + FieldTypeName(type) + ", not "
               + FieldTypeName(need.DataType);
    return {};
}

std::string EmptyValueProblem(const TFieldDef &need)
{
    return "'" + need.Name + "' is empty (NULL)";
}

std::string OutOfRangeProblem(const TFieldDef &need)
{
    return "'" + need.Name + "' is outside " + std::to_string(need.Min) + " to "
           + std::to_string(need.Max);
}

bool HasRange(const TFieldDef &need)
{
    // Only integer fields count, and only when a bound differs from the full 64-bit default: Min 0
    // with Max left alone gives true.
    return need.DataType == ftInteger && (need.Min != INT64_MIN || need.Max != INT64_MAX);
}

} // namespace data
} // namespace gatehold
