// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "ToolProcess.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gatehold::test {

namespace {

constexpr int kPatienceMs = 60000; // only a hung tool waits this long

constexpr int kPermissionOverrides[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER};

// Whether root's tool would get one of the overrides: what is not in the
// bounding set, exec does not give back.
bool overridesReachTheTool()
{
    if (::geteuid() != 0)
        return false;
    for (const int capability : kPermissionOverrides)
        if (::prctl(PR_CAPBSET_READ, capability, 0, 0, 0) == 1)
            return true;
    return false;
}

// In the child, before the tool starts. Dropped from the bounding set, the
// capabilities are not given back when root starts the tool.
void dropPermissionOverrides()
{
    if (::geteuid() != 0)
        return;
    for (const int capability : kPermissionOverrides)
        if (::prctl(PR_CAPBSET_READ, capability, 0, 0, 0) == 1
            && ::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0) {
            constexpr char message[] = "the test cannot drop root's permission overrides\n";
            [[maybe_unused]] const auto written = ::write(STDERR_FILENO, message, sizeof message - 1);
            ::_exit(126);
        }
}

} // namespace

std::string WhyPermissionsCannotHold()
{
    if (!overridesReachTheTool())
        return {};
    __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct sets[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, sets) != 0)
        return "running as root, and this process cannot read its own capabilities";
    if (sets[CAP_TO_INDEX(CAP_SETPCAP)].effective & CAP_TO_MASK(CAP_SETPCAP))
        return {};
    return "running as root without CAP_SETPCAP (a container may withhold it): root's"
           " permission overrides cannot be taken from the tool, so permission bits"
           " would not keep it out";
}

ToolRun runTool(const QStringList &args, const QByteArray &input, const ToolOptions &options)
{
    QProcess p;
    if (!options.workingDirectory.isEmpty())
        p.setWorkingDirectory(options.workingDirectory);
    const bool held = options.heldToPermissions;
    const bool noUmask = options.noUmask;
    p.setChildProcessModifier([held, noUmask] {
        if (noUmask)
            ::umask(0);
        if (held)
            dropPermissionOverrides();
    });
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (options.passwordWarning)
        environment.remove(kNoPasswordWarning);
    else
        environment.insert(kNoPasswordWarning, "1");
    if (!options.weakCosts)
        environment.remove("GATEHOLD_TEST_ONLY_WEAK_KDF");
    p.setProcessEnvironment(environment);
    p.start(QStringLiteral(GATEHOLD_TOOL), args);
    if (!p.waitForStarted(10000)) {
        ADD_FAILURE() << "gatehold did not start";
        return {};
    }
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(kPatienceMs)) {
        p.kill();
        ADD_FAILURE() << "gatehold did not finish";
        return {};
    }
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << "gatehold crashed";
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

TerminalRun runToolOnTerminal(const QStringList &args, const std::vector<TerminalStep> &steps)
{
    TerminalRun run;
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return run;
    }
    const QByteArray slaveName = ptsname(master);
    // Held open here as well, so that reading the master side after the tool
    // has gone gives what is left rather than an error.
    const int slave = ::open(slaveName.constData(), O_RDWR | O_NOCTTY);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);

    QProcess p;
    p.setStandardInputFile(QString::fromLocal8Bit(slaveName));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kNoPasswordWarning, "1");
    p.setProcessEnvironment(environment);
    p.setReadChannel(QProcess::StandardError);
    p.start(QStringLiteral(GATEHOLD_TOOL), args);
    if (p.waitForStarted(10000)) {
        qsizetype seen = 0;
        for (const TerminalStep &step : steps) {
            qsizetype at;
            while ((at = run.err.indexOf(step.prompt, seen)) < 0 && p.waitForReadyRead(kPatienceMs))
                run.err += p.readAllStandardError();
            if (at < 0) {
                ADD_FAILURE() << "no prompt '" << step.prompt.toStdString() << "'; stderr: "
                              << run.err.toStdString();
                break;
            }
            seen = at + step.prompt.size();
            EXPECT_EQ(::write(master, step.typed.constData(), std::size_t(step.typed.size())),
                      step.typed.size());
        }
        if (!p.waitForFinished(kPatienceMs)) {
            p.kill();
            p.waitForFinished();
            ADD_FAILURE() << "gatehold did not finish";
        }
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << "gatehold crashed";
        run.exitCode = p.exitCode();
        run.out = p.readAllStandardOutput();
        run.err += p.readAllStandardError();
    } else {
        ADD_FAILURE() << "gatehold did not start";
    }
    // The terminal echoes on its own time; every line typed ends in a newline
    // that it shows even without echo, and that comes after anything before it.
    qsizetype lines = 0;
    for (const TerminalStep &step : steps)
        lines += step.typed.count('\n');
    pollfd readable = {master, POLLIN, 0};
    while (run.echoed.count('\n') < lines && ::poll(&readable, 1, kPatienceMs) > 0) {
        char buffer[4096];
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0)
            break;
        run.echoed.append(buffer, n);
    }
    ::close(slave);
    ::close(master);
    return run;
}

} // namespace gatehold::test
