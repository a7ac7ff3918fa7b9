// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include <Application.h>
#include <Exceptions.h>
#include <FileNames.h>

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>

namespace gatehold {
namespace {

TEST(Application, ExeNameIsTheRunningProgram)
{
    EXPECT_EQ(Application->ExeName(), std::filesystem::canonical("/proc/self/exe").string());
    EXPECT_EQ(ExtractFileName(Application->ExeName()), "test_platform");
    EXPECT_EQ(ExtractFilePath(Application->ExeName()).back(), '/');
}

// A component that fails its automatic login while the program starts asks
// for the end before the event loop runs; the loop must still end.
TEST(Application, TerminateBeforeTheLoopStartsEndsTheLoop)
{
    Application->Terminate();
    EXPECT_TRUE(Application->Terminated());
    QTimer::singleShot(5000, [] { QCoreApplication::exit(99); }); // watchdog
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_EQ(Application->Run(), 0); // a terminated program runs no loop
}

class HandlerScope {
public:
    explicit HandlerScope(TApplication::ExceptionHandler h)
        : previous_(Application->SetExceptionHandler(std::move(h)))
    {
    }
    ~HandlerScope() { Application->SetExceptionHandler(previous_); }

private:
    TApplication::ExceptionHandler previous_;
};

TEST(Application, GuardedHandsEscapingExceptionsToTheHandler)
{
    std::vector<std::string> handled;
    HandlerScope scope([&](const std::exception &e) { handled.push_back(e.what()); });

    bool ran = false;
    Guarded([&] { ran = true; });
    Guarded([] { throw Exception("table is gone"); });
    Guarded([] { throw 42; });
    EXPECT_TRUE(ran);
    EXPECT_EQ(handled, (std::vector<std::string>{"table is gone", "Unknown exception"}));
}

TEST(Application, AFailingHandlerDoesNotEscape)
{
    int calls = 0;
    HandlerScope scope([&](const std::exception &) {
        ++calls;
        throw std::runtime_error("again");
    });
    Guarded([] { throw Exception("first"); }); // returns; an escape would terminate
    EXPECT_EQ(calls, 1);
}

// A program that loads only this library has no box to show: the message
// goes to standard error.
TEST(Application, DefaultHandlingWithoutTheWidgetsLibraryWritesToStandardError)
{
    ::testing::internal::CaptureStderr();
    Guarded([] { throw Exception("Could not open table users in /data/"); });
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Could not open table users in /data/\n");
}

} // namespace
} // namespace gatehold
