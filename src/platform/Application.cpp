#include "Application.h"

#include "Dialogs.h"

#include <QApplication>
#include <QMetaObject>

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

void TApplication::Terminate()
{
    terminated_ = true;
    // QCoreApplication::quit() is lost when no loop runs yet; a queued call is
    // delivered by the first loop that starts, and ends it.
    if (auto *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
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
