#include "Application.h"

#include "Dialogs.h"

#include <QApplication>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace gatehold {

namespace {
TApplication theApplication;
}

TApplication *const Application = &theApplication;

std::string TApplication::ExeName() const
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath().toStdString();
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.string();
}

namespace {

// QCoreApplication::quit() does nothing until the program's own loop runs, so
// a quit delivered by an earlier loop (a modal dialog shown before the main
// window, or processEvents) would be lost: it waits until no modal window is
// up and a loop is running.
void QuitWhenTheLoopRuns()
{
    if (QApplication::activeModalWidget() || QThread::currentThread()->loopLevel() == 0) {
        QTimer::singleShot(20, QCoreApplication::instance(), QuitWhenTheLoopRuns);
        return;
    }
    QCoreApplication::quit();
}

} // namespace

void TApplication::Terminate()
{
    terminated_ = true;
    if (auto *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, QuitWhenTheLoopRuns, Qt::QueuedConnection);
}

int TApplication::Run()
{
    if (terminated_ || !QCoreApplication::instance())
        return 0;
    return QCoreApplication::exec();
}

void TApplication::HandleException(const std::exception &e) noexcept
{
    try {
        if (handler_)
            handler_(e);
        else if (qobject_cast<QApplication *>(QCoreApplication::instance()))
            MessageDlg(e.what(), mtError, {mbOK}, 0);
        else // no GUI to show a box on
            std::fprintf(stderr, "%s\n", e.what());
    } catch (...) {
        // A failing handler must not take the event loop down with it.
        qWarning("Gatehold: exception handler failed while reporting: %s", e.what());
    }
}

TApplication::ExceptionHandler TApplication::SetExceptionHandler(ExceptionHandler handler)
{
    std::swap(handler_, handler);
    return handler;
}

} // namespace gatehold
