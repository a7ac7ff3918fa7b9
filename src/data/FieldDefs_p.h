// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// Working with field lists inside the layer.

#include "FieldDefs.h"

#include <string>
#include <string_view>
#include <vector>

namespace gatehold::data {

// "Access;User Name" -> {"Access", "User Name"}; "" -> {}.
std::vector<std::string> SplitFieldNames(std::string_view names);

// The position of the field named `name` (case-insensitive), or -1.
int FindFieldDef(const std::vector<TFieldDef> &fields, std::string_view name);

// What keeps `fields` from serving `need`: "lacks the field 'X'", "field 'X'
// holds text, not integer"; "" when nothing does.
std::string FieldProblem(const std::vector<TFieldDef> &fields, const TFieldDef &need);

// What is wrong with one value of `need`: "'X' is empty (NULL)", "'X' is
// outside 0 to 10". Whether an integer field has a range at all.
std::string EmptyValueProblem(const TFieldDef &need);
std::string OutOfRangeProblem(const TFieldDef &need);
bool HasRange(const TFieldDef &need);

} // namespace gatehold::data
