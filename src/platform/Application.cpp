// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "Application.h"

#include "Application_p.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace gatehold {

struct GATEHOLD_NO_EXPORT TApplication::Private {
    ExceptionHandler handler;
    bool terminated = false;
    bool quitRequested = false; // until the application's loop ends
};

TApplication::TApplication() : d(std::make_unique<Private>()) {}
TApplication::~TApplication() = default;

bool TApplication::Terminated() const noexcept { return d->terminated; }

namespace {
TApplication theApplication;
TApplicationGui gui; // none until the widgets library lends its own
} // namespace

TApplication *const Application = &theApplication;

void SetApplicationGui(const TApplicationGui &lent) noexcept
{
    gui = lent;
}

std::string TApplication::ExeName() const
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath().toStdString();
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.string();
}

void TApplication::Terminate()
{
    d->terminated = true;
    auto *app = QCoreApplication::instance();
    if (!app || d->quitRequested)
        return;
    d->quitRequested = true;
    // QCoreApplication::quit() does nothing until the program's own loop runs,
    // and a loop that runs before it (a modal dialog shown before the main
    // window) would swallow a single queued quit. So it is asked again each
    // time the program goes idle with no modal window up, until the
    // application's loop has ended.
    const auto idle = QObject::connect(
        QAbstractEventDispatcher::instance(app->thread()), &QAbstractEventDispatcher::aboutToBlock,
        app, [] {
            if (!gui.modalWindowUp || !gui.modalWindowUp())
                QCoreApplication::quit();
        });
    QObject::connect(
        app, &QCoreApplication::aboutToQuit, app,
        [this, idle] {
            QObject::disconnect(idle);
            d->quitRequested = false;
        },
        Qt::SingleShotConnection);
}

int TApplication::Run()
{
    if (d->terminated || !QCoreApplication::instance())
        return 0;
    return QCoreApplication::exec();
}

void TApplication::HandleException(const std::exception &e) noexcept
{
    try {
        if (d->handler)
            d->handler(e);
        else if (!gui.showException || !gui.showException(e)) // no GUI to show a box on
            std::fprintf(stderr, "%s\n", e.what());
    } catch (...) {
        // A failing handler must not take the event loop down with it.
        qWarning("Gatehold: exception handler failed while reporting: %s", e.what());
    }
}

TApplication::ExceptionHandler TApplication::SetExceptionHandler(ExceptionHandler handler)
{
    std::swap(d->handler, handler);
    return handler;
}

} // namespace gatehold
