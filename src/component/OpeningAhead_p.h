// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// A table's opening while a window shows: the table password's Argon2id
// check runs on a worker once the window has painted, and the table opens
// when it is done.

#include "FieldDefs.h"

#include <QPointer>

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace gatehold {

class TForm;
class TPasswordCheckAhead;

class TOpeningAhead {
public:
    // Nothing runs ahead (Pending() is false) when the table at `location`
    // has no table password to check, or cannot be read: then the caller
    // opens it at once, and learns why it fails.
    // `needs`: the fields the table must have, as the opening checks them.
    TOpeningAhead(const std::string &location, const std::string &tableName,
                  const std::vector<TFieldDef> &needs, std::function<void()> open);
    ~TOpeningAhead();
    TOpeningAhead(const TOpeningAhead &) = delete;
    TOpeningAhead &operator=(const TOpeningAhead &) = delete;

    bool Pending() const noexcept { return check_ != nullptr; }

    // Starts the check once `form` has painted for the first time; a
    // failure to open ends the form's modal run (Cancel) at once.
    void StartAfterFirstPaint(TForm *form);

    // Waits for the check (or runs it here, when it never started) and
    // opens the table, raising what opening raised. Afterwards nothing is
    // pending.
    void Finish();

private:
    std::unique_ptr<TPasswordCheckAhead> check_;
    std::function<void()> open_;
    std::exception_ptr failed_;
};

} // namespace gatehold
