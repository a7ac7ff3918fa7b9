// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "PasswordCheckAhead_p.h"

#include "Engine.h"
#include "FieldDefs_p.h"
#include "Session.h"
#include "TableFile.h"
#include "Verifier_p.h"

#include <sodium.h>

#include <exception>
#include <vector>

namespace gatehold {

std::unique_ptr<TPasswordCheckAhead> TPasswordCheckAhead::Prepare(const std::string &location,
                                                                 const std::string &tableName,
                                                                 const std::vector<TFieldDef> &needs)
{
    std::string verifier;
    try {
        // Only the layout is read, as for a table this process made: the
        // password is what the worker checks.
        engine::OpenOptions options;
        options.busyTimeoutMs = Session->BusyTimeout();
        options.verified = true;
        const engine::TableAddress address{location, tableName};
        const auto table = engine::DriverFor(location).Open(address, options);
        // A table whose server checks each person has no table password to
        // check ahead.
        if (!table->HasFeature(TTableFeature::TablePassword))
            return nullptr;
        for (const TFieldDef &need : needs)
            if (!data::FieldProblem(table->Fields(), need).empty())
                return nullptr;
        verifier = table->Verifier();
    } catch (const std::exception &) {
        return nullptr;
    }
    if (verifier.empty())
        return nullptr;
    return std::unique_ptr<TPasswordCheckAhead>(new TPasswordCheckAhead(std::move(verifier)));
}

void TPasswordCheckAhead::Start(std::function<void()> done)
{
    if (started_)
        return;
    started_ = true;
    worker_ = std::thread([verifier = verifier_, passwords = Session->Passwords(),
                           done = std::move(done), receiver = receiver_.get()]() mutable {
        for (const std::string &password : passwords)
            if (engine::Verifies(verifier, password))
                break;
        for (std::string &password : passwords)
            sodium_memzero(password.data(), password.size());
        // The receiver outlives this thread: the destructor joins first.
        QMetaObject::invokeMethod(receiver, std::move(done), Qt::QueuedConnection);
    });
}

TPasswordCheckAhead::~TPasswordCheckAhead()
{
    Wait();
}

void TPasswordCheckAhead::Wait()
{
    if (worker_.joinable())
        worker_.join();
}

} // namespace gatehold
