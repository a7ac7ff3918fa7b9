// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "PasswordPolicy.h"
#include "PasswordClock_p.h"

#include "Gateholdres.h"
#include "Strings.h"

#include <QString>
#include <QStringList>

#include <pwquality.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <charconv>
#include <iterator>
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
    std::string problem;
    return Parse(text, problem);
}

std::optional<TPasswordPolicy> TPasswordPolicy::Parse(std::string_view text,
                                                      std::string &problem)
{
    TPasswordPolicy policy;
    problem.clear();
    if (text == "default")
        return policy;
    if (text.empty()) {
        problem = "it is empty";
        return std::nullopt;
    }
    const struct {
        std::string_view key;
        int *value;
        const char *what;
    } parts[] = {
        {"min=", &policy.MinLength, "the least length is a number of characters"},
        {"max=", &policy.MaxLength, "the most length is a number of characters"},
        {"age=", &policy.MaxAgeDays, "the age is a number of days, 0 to 9999"},
        {"warn=", &policy.WarnDays, "the warning is a number of days, 0 to the age"},
    };
    bool seen[std::size(parts)] = {};
    bool warnSeen = false;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        if (comma != std::string_view::npos && text.empty()) {
            problem = "it ends with a comma";
            return std::nullopt;
        }
        std::size_t i = 0;
        while (i < std::size(parts) && !item.starts_with(parts[i].key))
            ++i;
        if (i == std::size(parts)) {
            problem = "'" + std::string(item) + "' is none of min=, max=, age=, warn=";
            return std::nullopt;
        }
        if (seen[i]) {
            problem = std::string(parts[i].key) + " is given twice";
            return std::nullopt;
        }
        seen[i] = true;
        warnSeen = warnSeen || parts[i].value == &policy.WarnDays;
        if (!readLength(item.substr(parts[i].key.size()), *parts[i].value)) {
            problem = std::string(item) + ": " + parts[i].what;
            return std::nullopt;
        }
    }
    if (policy.MinLength < kLeastMinPasswordLength)
        problem = "min=" + std::to_string(policy.MinLength) + ": the least length is "
                  + std::to_string(kLeastMinPasswordLength) + " or more";
    else if (policy.MaxLength < kLeastMaxPasswordLength || policy.MaxLength > kMostMaxPasswordLength)
        problem = "max=" + std::to_string(policy.MaxLength) + ": the most length is "
                  + std::to_string(kLeastMaxPasswordLength) + " to "
                  + std::to_string(kMostMaxPasswordLength);
    else if (policy.MinLength > policy.MaxLength)
        problem = "min=" + std::to_string(policy.MinLength) + " is above max="
                  + std::to_string(policy.MaxLength);
    else if (policy.MaxAgeDays < 0 || policy.MaxAgeDays > kMostPasswordAgeDays)
        problem = "age=" + std::to_string(policy.MaxAgeDays) + ": " + parts[2].what;
    else if (policy.WarnDays < 0)
        problem = "warn=" + std::to_string(policy.WarnDays) + ": " + parts[3].what;
    else if (warnSeen && policy.MaxAgeDays > 0 && policy.WarnDays > policy.MaxAgeDays)
        problem = "warn=" + std::to_string(policy.WarnDays) + " is above age="
                  + std::to_string(policy.MaxAgeDays);
    if (!problem.empty())
        return std::nullopt;
    // Without expiry the warning means nothing; kept at its default, two
    // texts that mean the same read as the same policy.
    if (policy.MaxAgeDays == 0)
        policy.WarnDays = kDefaultPasswordWarnDays;
    // The default warning is at most the age, so "age=7" alone is taken.
    else if (!warnSeen)
        policy.WarnDays = std::min(policy.WarnDays, policy.MaxAgeDays);
    return policy;
}

std::string TPasswordPolicy::Text() const
{
    std::string text = "min=" + std::to_string(MinLength) + ",max=" + std::to_string(MaxLength);
    if (MaxAgeDays > 0)
        text += ",age=" + std::to_string(MaxAgeDays) + ",warn=" + std::to_string(WarnDays);
    return text;
}

TPasswordExpiry PasswordExpiry(const TPasswordPolicy &policy, std::int64_t setAt,
                               std::int64_t now)
{
    if (policy.MaxAgeDays <= 0)
        return {};
    const std::int64_t age = std::max<std::int64_t>(now - setAt, 0);
    const std::int64_t left = std::int64_t(policy.MaxAgeDays) * kSecondsPerDay - age;
    if (left <= 0)
        return {true, -1};
    const std::int64_t days = (left + kSecondsPerDay - 1) / kSecondsPerDay;
    return {false, days <= policy.WarnDays ? int(days) : -1};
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

namespace security {

namespace {
std::atomic<std::int64_t> clockMoved{0};
} // namespace

std::int64_t PasswordClockNow()
{
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::seconds>(since).count() + clockMoved.load();
}

void MovePasswordClock(std::int64_t seconds)
{
    clockMoved.store(seconds);
}

} // namespace security

} // namespace gatehold
