// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "PasswordPolicy.h"

#include "Gateholdres.h"
#include "Strings.h"

#include <QString>
#include <QStringList>

#include <pwquality.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <mutex>
#include <vector>

namespace gatehold {

namespace {

bool readLength(std::string_view text, int &value)
{
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return !text.empty() && error == std::errc() && stop == end;
}

// Characters as a person counts them: each UTF-8 sequence is one, and so is
// each byte that starts none.
int characterCount(std::string_view text)
{
    int count = 0;
    for (const char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

// What is left of `password` once each of the user's names (and each word of
// his real name) is taken out, in any case and reversed or not: a password
// that is little more than a name is one that whoever knows the person tries
// first. Names shorter than 3 characters are left in, or every "al" and "li"
// would go.
int lengthWithoutNames(std::string_view password, std::string_view userName,
                       std::string_view realName)
{
    QString rest = QString::fromUtf8(password.data(), qsizetype(password.size())).toCaseFolded();
    QStringList names;
    const QString user = QString::fromUtf8(userName.data(), qsizetype(userName.size()));
    const QString real = QString::fromUtf8(realName.data(), qsizetype(realName.size()));
    names << user << real << QString(real).remove(QLatin1Char(' '))
          << real.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    std::vector<QString> taken;
    for (const QString &name : names) {
        const QString folded = name.toCaseFolded();
        if (folded.toUcs4().size() < 3)
            continue;
        taken.push_back(folded);
        QString reversed(folded);
        std::reverse(reversed.begin(), reversed.end());
        taken.push_back(reversed);
    }
    // Longest first: a real name goes whole before its words do.
    std::sort(taken.begin(), taken.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &name : taken)
        rest.remove(name);
    return int(rest.toUcs4().size());
}

// libpwquality with every rule of composition off: only its dictionary and
// pattern checks (cracklib) are asked. The system's pwquality.conf is not
// read, so that a table's policy means the same on every machine.
std::mutex checkLock; // cracklib keeps state of its own between calls

TPasswordProblem commonOrSimple(std::string_view password)
{
    const std::lock_guard<std::mutex> hold(checkLock);
    const std::unique_ptr<pwquality_settings_t, void (*)(pwquality_settings_t *)> settings(
        pwquality_default_settings(), pwquality_free_settings);
    if (!settings)
        return TPasswordProblem::CheckUnavailable;
    for (const auto &[setting, value] :
         {std::pair{PWQ_SETTING_MIN_LENGTH, 6}, {PWQ_SETTING_DIG_CREDIT, 0},
          {PWQ_SETTING_UP_CREDIT, 0}, {PWQ_SETTING_LOW_CREDIT, 0}, {PWQ_SETTING_OTH_CREDIT, 0},
          {PWQ_SETTING_MIN_CLASS, 0}, {PWQ_SETTING_MAX_REPEAT, 0},
          {PWQ_SETTING_MAX_CLASS_REPEAT, 0}, {PWQ_SETTING_MAX_SEQUENCE, 0},
          {PWQ_SETTING_GECOS_CHECK, 0}, {PWQ_SETTING_USER_CHECK, 0},
          {PWQ_SETTING_DICT_CHECK, 1}})
        if (pwquality_set_int_value(settings.get(), setting, value) != 0)
            return TPasswordProblem::CheckUnavailable;
    // A zero byte would end the text that the library sees.
    const std::string text(password.substr(0, password.find('\0')));
    void *aux = nullptr;
    const int score = pwquality_check(settings.get(), text.c_str(), nullptr, nullptr, &aux);
    if (score >= 0)
        return TPasswordProblem::None;
    if (score == PWQ_ERROR_CRACKLIB_CHECK) {
        // cracklib says why in words of its own, which are all there is to
        // tell a word from a pattern, or a missing dictionary.
        const std::string_view why = aux ? static_cast<const char *>(aux) : "";
        if (why.find("dictionary word") != std::string_view::npos)
            return TPasswordProblem::Common;
        if (why.find("error loading") != std::string_view::npos || why.empty())
            return TPasswordProblem::CheckUnavailable;
        return TPasswordProblem::TooSimple;
    }
    if (score == PWQ_ERROR_MEM_ALLOC || score == PWQ_ERROR_FATAL_FAILURE)
        return TPasswordProblem::CheckUnavailable;
    return TPasswordProblem::TooSimple;
}

} // namespace

std::optional<TPasswordPolicy> TPasswordPolicy::Parse(std::string_view text)
{
    TPasswordPolicy policy;
    if (text == "default")
        return policy;
    if (text.empty())
        return std::nullopt;
    bool minSeen = false, maxSeen = false;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        if (comma != std::string_view::npos && text.empty())
            return std::nullopt; // a trailing comma
        if (item.starts_with("min=") && !minSeen) {
            minSeen = true;
            if (!readLength(item.substr(4), policy.MinLength))
                return std::nullopt;
        } else if (item.starts_with("max=") && !maxSeen) {
            maxSeen = true;
            if (!readLength(item.substr(4), policy.MaxLength))
                return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    if (policy.MinLength < kLeastMinPasswordLength || policy.MaxLength < kLeastMaxPasswordLength
        || policy.MaxLength > kMostMaxPasswordLength || policy.MinLength > policy.MaxLength)
        return std::nullopt;
    return policy;
}

std::string TPasswordPolicy::Text() const
{
    return "min=" + std::to_string(MinLength) + ",max=" + std::to_string(MaxLength);
}

TPasswordProblem CheckPassword(const TPasswordPolicy &policy, std::string_view password,
                               std::string_view userName, std::string_view realName)
{
    const int length = characterCount(password);
    if (length < policy.MinLength)
        return TPasswordProblem::TooShort;
    if (length > policy.MaxLength)
        return TPasswordProblem::TooLong;
    if (lengthWithoutNames(password, userName, realName) < policy.MinLength)
        return TPasswordProblem::Name;
    return commonOrSimple(password);
}

std::string PasswordProblemText(TPasswordProblem problem, const TPasswordPolicy &policy)
{
    switch (problem) {
    case TPasswordProblem::None: break;
    case TPasswordProblem::TooShort:
        return FmtStr(LoadStr(SPasswordTooShort), {std::to_string(policy.MinLength)});
    case TPasswordProblem::TooLong:
        return FmtStr(LoadStr(SPasswordTooLong), {std::to_string(policy.MaxLength)});
    case TPasswordProblem::Name: return LoadStr(SPasswordHoldsName);
    case TPasswordProblem::Common: return LoadStr(SPasswordCommon);
    case TPasswordProblem::TooSimple: return LoadStr(SPasswordTooSimple);
    case TPasswordProblem::CheckUnavailable: return LoadStr(SPasswordCheckUnavailable);
    }
    return {};
}

} // namespace gatehold
