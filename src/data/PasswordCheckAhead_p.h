// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// A table password's check, started ahead of the table's opening, so that a
// login dialog can show while Argon2id runs.

#include "FieldDefs.h"
#include "gatehold_export.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace gatehold {

// Checks the session's passwords against a table file's Argon2id verifier on
// a worker thread. A password that fits is remembered by the engine, so the
// table's real opening afterwards runs no Argon2id; when none fits, that
// opening finds so again and raises its usual error. Nothing here opens the
// table for anyone, and nothing it finds is reported but through `done`.
class GATEHOLD_PRIVATE_EXPORT TPasswordCheckAhead {
public:
    // Reads the verifier of the table `tableName` at `location`, or
    // returns null when there is nothing to run ahead: the table has no
    // verifier, or it cannot be read (its opening will say why).
    // A table that lacks one of the fields `needs` names has nothing to run
    // ahead either: its opening fails whatever the password.
    static std::unique_ptr<TPasswordCheckAhead> Prepare(const std::string &location,
                                                        const std::string &tableName,
                                                        const std::vector<TFieldDef> &needs = {});
    // Waits for the worker, if one started.
    ~TPasswordCheckAhead();
    TPasswordCheckAhead(const TPasswordCheckAhead &) = delete;
    TPasswordCheckAhead &operator=(const TPasswordCheckAhead &) = delete;

    // Starts the check on a worker, once; later calls do nothing. `done`
    // runs on the calling thread, from its event loop, once the check has
    // finished, unless the object is gone by then.
    void Start(std::function<void()> done);
    // Returns once a started check has finished.
    void Wait();

private:
    explicit TPasswordCheckAhead(std::string verifier) : verifier_(std::move(verifier)) {}

    std::string verifier_;
    // Lives on the starting thread; a call queued to it is dropped with it.
    std::unique_ptr<QObject> receiver_ = std::make_unique<QObject>();
    bool started_ = false;
    std::thread worker_;
};

} // namespace gatehold
