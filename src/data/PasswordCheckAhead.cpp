#include "PasswordCheckAhead_p.h"

#include "Engine.h"
#include "Session.h"
#include "TableFile.h"
#include "Verifier_p.h"
#include "sqlite/SqliteDriver_p.h"

#include <sodium.h>

#include <exception>
#include <vector>

namespace gatehold {

std::unique_ptr<TPasswordCheckAhead> TPasswordCheckAhead::Start(const std::string &directory,
                                                               const std::string &tableName,
                                                               std::function<void()> done)
{
    std::string verifier;
    try {
        // Only the layout is read, as for a table this process made: the
        // password is what the worker checks.
        engine::OpenOptions options;
        options.busyTimeoutMs = Session->BusyTimeout();
        options.verified = true;
        verifier = engine::OpenTable(TableFileName(directory, tableName), options)->Verifier();
    } catch (const std::exception &) {
        return nullptr;
    }
    if (verifier.empty())
        return nullptr;
    std::unique_ptr<TPasswordCheckAhead> check(new TPasswordCheckAhead);
    QObject *receiver = check->receiver_.get();
    check->worker_ = std::thread([verifier = std::move(verifier), passwords = Session->Passwords(),
                                  done = std::move(done), receiver]() mutable {
        for (const std::string &password : passwords)
            if (engine::Verifies(verifier, password))
                break;
        for (std::string &password : passwords)
            sodium_memzero(password.data(), password.size());
        // The receiver outlives this thread: the destructor joins first.
        QMetaObject::invokeMethod(receiver, std::move(done), Qt::QueuedConnection);
    });
    return check;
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
