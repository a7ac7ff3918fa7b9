// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// Test main for every test executable: real widgets on Qt's offscreen
// platform, so tests run headless on any machine. The tests of the core
// library (GATEHOLD_TEST_CORE) get no GUI at all, as a headless program.

#ifdef GATEHOLD_TEST_CORE
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#else
#include <QApplication>
using TestApplication = QApplication;
#endif
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

QtMessageHandler qtHandler = nullptr;

// The offscreen platform says these for every fixed-size dialog and every
// popup (a file name's completions); they say nothing about the code under test.
void quietHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message == QLatin1StringView("This plugin does not support propagateSizeHints()")
        || message == QLatin1StringView("This plugin does not support raise()")
        || message == QLatin1StringView("This plugin does not support grabbing the keyboard"))
        return;
    qtHandler(type, context, message);
}

} // namespace

int main(int argc, char **argv)
{
    // Unbuffered, so that a test killed by a timeout keeps its log.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);

    // The suite's tables hash at the least cost, which a program takes only
    // when told so; the tests of its refusal run without it.
    if (qEnvironmentVariableIsEmpty("GATEHOLD_TEST_ONLY_WEAK_KDF"))
        qputenv("GATEHOLD_TEST_ONLY_WEAK_KDF", "1");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        // Qt warns about a missing runtime directory; give it a private one.
        const QString runtime = QDir::temp().filePath(
            QStringLiteral("gatehold-test-runtime-%1").arg(QString::number(getuid())));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                           | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    }

    // Qt's file dialog keeps its history and views in the user's settings and
    // behaves by them when it opens again; every run starts without any, and
    // leaves the person's own alone.
    const QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());

    qtHandler = qInstallMessageHandler(quietHandler);
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
