// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// What Application does with the widgets library loaded: a request to end
// waits for a modal window's own loop, and an uncaught exception is shown in
// an error box.

#include <DialogScript.h>

#include <Application.h>
#include <Exceptions.h>

#include <QCoreApplication>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

namespace gatehold {
namespace {

using testing::DialogScript;

// A host may show a modal dialog of its own before its main loop starts; the
// request to end must outlive that loop.
TEST(Application, TerminateOutlivesAModalLoopThatRunsBeforeTheMainLoop)
{
    Application->Terminate();
    QDialog dialog;
    QTimer::singleShot(100, &dialog, [&] { dialog.done(QDialog::Accepted); });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted); // not ended by the request
    QCoreApplication::processEvents();
    QTimer::singleShot(5000, [] { QCoreApplication::exit(99); }); // watchdog
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

TEST(Application, DefaultHandlingShowsAnErrorBox)
{
    DialogScript person;
    person.answer(QMessageBox::Ok);
    person.run([] { Guarded([] { throw Exception("Could not open table users in /data/"); }); });
    ASSERT_TRUE(person.completed()) << person.report().toStdString();
    ASSERT_EQ(person.boxes().size(), 1u);
    EXPECT_EQ(person.boxes()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(person.boxes()[0].caption, "Error");
    EXPECT_EQ(person.boxes()[0].text, "Could not open table users in /data/");
}

} // namespace
} // namespace gatehold
