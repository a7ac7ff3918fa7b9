// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

/// \file
/// The string table the dialogs take their texts from, and small text helpers.

#include "gatehold_export.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace gatehold {

/// \brief An entry of the process-wide string table.
///
/// Units that own texts register them once; LoadStr fetches an entry at the
/// moment it is needed, so a replaced entry is seen by the next use.
/// LoadStr gives the entry in the language of the installed translator (see
/// InstallTranslator in Translations.h): it asks QCoreApplication::translate in
/// the context "gatehold" with the id, in decimal, as the disambiguation. A text
/// that no catalog has, as one an application registers, comes back as it is.
/// Safe to call from any thread.
/// \param id An identifier of Gateholdres.h, or one an application registered.
/// \return The entry, UTF-8; "" for an identifier without an entry.
GATEHOLD_EXPORT std::string LoadStr(int id);
/// Puts `text` in the string table under `id`, replacing what was there.
/// Safe to call from any thread.
GATEHOLD_EXPORT void RegisterString(int id, std::string_view text);
/// Removes the entry of `id`; LoadStr then gives "". Safe to call from any thread.
GATEHOLD_EXPORT void UnregisterString(int id);

/// Fills each "%s" of `format` with the next argument, left to right; "%%"
/// gives one "%". Extra arguments are unused.
/// \throws EConvertError when there are too few arguments.
GATEHOLD_EXPORT std::string FmtStr(std::string_view format,
                                   std::initializer_list<std::string_view> args);

/// Byte-by-byte, case-sensitive comparison.
/// \return Negative, zero or positive, as `a` sorts before, with or after `b`.
GATEHOLD_EXPORT int CompareStr(std::string_view a, std::string_view b) noexcept;

/// \return `value` in decimal.
GATEHOLD_EXPORT std::string IntToStr(long long value);

/// \return Whether `a` and `b` are equal but for the case of ASCII letters,
///         as names of parameters and fields are compared.
GATEHOLD_EXPORT bool SameText(std::string_view a, std::string_view b) noexcept;

/// A list of text lines, most often "NAME=value" parameters.
class GATEHOLD_EXPORT TStringList {
public:
    /// Removes every line.
    void Clear() noexcept { lines_.clear(); }
    /// Appends `line`.
    void Add(std::string line) { lines_.push_back(std::move(line)); }
    /// \return How many lines there are.
    int Count() const noexcept { return int(lines_.size()); }
    /// \return The line at `index`, from 0.
    /// \throws std::out_of_range for an index without a line.
    const std::string &Strings(int index) const { return lines_.at(std::size_t(index)); }
    /// \return The text after "=" on the first line whose name before "=" is
    ///         `name` (ASCII letters compared without case, as parameter names
    ///         are); "" when there is none.
    std::string Values(std::string_view name) const;

private:
    std::vector<std::string> lines_;
};

} // namespace gatehold
