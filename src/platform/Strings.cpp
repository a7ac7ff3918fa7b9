// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "Strings.h"

#include "Exceptions.h"

#include <QCoreApplication>
#include <QString>

#include <algorithm>
#include <map>
#include <mutex>

namespace gatehold {

namespace {

struct StringTable {
    std::mutex lock;
    std::map<int, std::string> entries;
};

StringTable &table()
{
    static StringTable instance;
    return instance;
}

} // namespace

std::string LoadStr(int id)
{
    std::string text;
    {
        auto &t = table();
        std::lock_guard guard(t.lock);
        const auto it = t.entries.find(id);
        if (it == t.entries.end())
            return {};
        text = it->second;
    }
    // Qt's translators give the entry in the language installed; the id tells
    // equal texts apart ("Ok" of one dialog and of another). No translator, or
    // no catalog entry for a text the application put in, gives the text back.
    if (text.empty() || text.find('\0') != std::string::npos)
        return text;
    const std::string disambiguation = std::to_string(id);
    const QString translated =
        QCoreApplication::translate("gatehold", text.c_str(), disambiguation.c_str());
    // Compared rather than converted back, so that bytes that are not UTF-8
    // come out as they went in.
    if (translated == QString::fromUtf8(text.data(), qsizetype(text.size())))
        return text;
    return translated.toStdString();
}

void RegisterString(int id, std::string_view text)
{
    auto &t = table();
    std::lock_guard guard(t.lock);
    t.entries.insert_or_assign(id, std::string(text));
}

void UnregisterString(int id)
{
    auto &t = table();
    std::lock_guard guard(t.lock);
    t.entries.erase(id);
}

std::string FmtStr(std::string_view format, std::initializer_list<std::string_view> args)
{
    std::string result;
    result.reserve(format.size());
    auto next = args.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c != '%' || i + 1 == format.size()) {
            result += c;
            continue;
        }
        const char mark = format[i + 1];
        if (mark == 's') {
            if (next == args.end())
                throw EConvertError("Format '" + std::string(format)
                                    + "' has more %s marks than arguments");
            result += *next++;
            ++i;
        } else if (mark == '%') {
            result += '%';
            ++i;
        } else {
            result += c;
        }
    }
    return result;
}

int CompareStr(std::string_view a, std::string_view b) noexcept
{
    // char_traits<char> compares as unsigned bytes, like memcmp.
    const int r = a.compare(b);
    return (r > 0) - (r < 0);
}

std::string IntToStr(long long value) { return std::to_string(value); }

bool SameText(std::string_view a, std::string_view b) noexcept
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size()
           && std::equal(a.begin(), a.end(), b.begin(),
                         [&](char x, char y) { return lower(x) == lower(y); });
}

std::string TStringList::Values(std::string_view name) const
{
    for (const std::string &line : lines_) {
        const std::size_t eq = line.find('=');
        if (eq != std::string::npos && SameText(std::string_view(line).substr(0, eq), name))
            return line.substr(eq + 1);
    }
    return {};
}

} // namespace gatehold
