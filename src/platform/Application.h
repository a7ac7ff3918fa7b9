// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

/// \file
/// The running program as the component sees it, and the handling of exceptions that nobody caught.

#include "gatehold_export.h"

#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace gatehold {

/// \brief The running program as the component sees it.
///
/// Works beside the host's own QApplication, which it does not create. The
/// one instance is #Application.
class GATEHOLD_EXPORT TApplication {
public:
    /// What handles an exception that nobody caught.
    using ExceptionHandler = std::function<void(const std::exception &)>;

    /// The instance behind #Application; a program makes no other.
    TApplication();
    ~TApplication();
    TApplication(const TApplication &) = delete;
    TApplication &operator=(const TApplication &) = delete;

    /// \return The full file name of the running executable.
    std::string ExeName() const;

    /// Asks the program to end: the event loop quits as soon as it runs, even
    /// when it has not started yet.
    void Terminate();
    /// \return Whether Terminate() has been called.
    bool Terminated() const noexcept;
    /// Runs the event loop unless Terminate() came first.
    /// \return The event loop's exit code.
    int Run();

    /// \brief The default handling of an exception that nobody caught.
    ///
    /// The handler set last, or an error box with the message (standard
    /// error when the program has no GUI, or does not load the widgets
    /// library).
    void HandleException(const std::exception &e) noexcept;
    /// Replaces the handler; an empty one restores the error box.
    /// \return The handler it replaces.
    ExceptionHandler SetExceptionHandler(ExceptionHandler handler);

private:
    struct Private;
    std::unique_ptr<Private> const d;
};

/// The running program: the one TApplication.
GATEHOLD_EXPORT extern TApplication *const Application;

/// \brief Runs `f` and hands any exception that escapes it to
/// Application->HandleException, so that none crosses Qt's event loop.
///
/// Every event handler that runs the component's code goes through here.
template <class F>
void Guarded(F &&f) noexcept
{
    try {
        std::forward<F>(f)();
    } catch (const std::exception &e) {
        Application->HandleException(e);
    } catch (...) {
        Application->HandleException(std::runtime_error("Unknown exception"));
    }
}

} // namespace gatehold
