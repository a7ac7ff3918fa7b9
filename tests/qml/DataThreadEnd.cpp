// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// The thread that the QML sessions share ends with the application object,
// while the libraries it used are whole, not at the program's exit after
// them; a session of an application made after that starts it again, and a
// session left over from the first is refused rather than run. Exits 0 when
// all of that holds, and says what did not otherwise.

#include <GateholdSession.h>

#include <gatehold/UsersTableFile.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

using gatehold::GateholdSession;

const char kThreadName[] = "gatehold-data";

// Whether a thread of this process has the name the sessions' thread gets.
bool DataThreadRuns()
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == kThreadName)
            return true;
    }
    return false;
}

// One application's life: a new session logs amy in, and outlives it.
std::unique_ptr<GateholdSession> LogInOnce(int &argc, char **argv, const QString &dir)
{
    QCoreApplication app(argc, argv);
    auto session = std::make_unique<GateholdSession>();
    session->setTableDir(dir);
    session->setTableName(QStringLiteral("users.db"));
    session->setTablePassword(QStringLiteral("t4ble-pw"));
    bool ok = false;
    QObject::connect(session.get(), &GateholdSession::loginFinished, &app,
                     [&](bool success, const QString &error) {
                         ok = success;
                         if (!success)
                             std::fprintf(stderr, "login failed: %s\n", qPrintable(error));
                         app.quit();
                     });
    QTimer::singleShot(60'000, &app, [&] {
        std::fprintf(stderr, "no answer to the login\n");
        app.quit();
    });
    if (!session->login(QStringLiteral("amy"), QStringLiteral("pw-amy")))
        return nullptr;
    app.exec();
    if (!ok)
        return nullptr;
    if (!DataThreadRuns()) {
        std::fprintf(stderr, "no thread named %s while the session runs\n", kThreadName);
        return nullptr;
    }
    return session;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    gatehold::CreateUsersTable(gatehold::TTableLocation{dir.path().toStdString(), "users.db"},
                               std::string("t4ble-pw"), {{"amy", "Pond, Amy", "pw-amy", 3}},
                               gatehold::TKdfLimit::Min,
                               gatehold::TPasswordStorage{});

    const std::unique_ptr<GateholdSession> leftOver = LogInOnce(argc, argv, dir.path());
    if (!leftOver)
        return 1;
    // The thread has ended, and the system lets it go a moment later.
    QDeadlineTimer deadline(5'000);
    while (DataThreadRuns() && !deadline.hasExpired())
        QThread::msleep(10);
    if (DataThreadRuns()) {
        std::fprintf(stderr, "the data thread outlived its application object\n");
        return 1;
    }
    if (leftOver->login(QStringLiteral("amy"), QStringLiteral("pw-amy"))) {
        std::fprintf(stderr, "a session of an application gone took a login\n");
        return 1;
    }
    if (!LogInOnce(argc, argv, dir.path())) {
        std::fprintf(stderr, "the second application's session did not log in\n");
        return 1;
    }
    return 0;
}
