// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "Daemon.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Declared here so that posix_spawn can hand this process's whole environment to the watcher's
// shell.
extern char **environ;

namespace gatehold::testing {

int StartWatcher(const std::string &root, const std::vector<std::string> &command)
{
    int ends[2];
    // Close-on-exec on both ends keeps any other program this process starts from inheriting a
    // copy. A stray copy of our end would keep the socket open after the test dies, and the
    // watcher would never see it close.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        throw std::runtime_error(std::string("could not make the watcher's socket: ")
                                 + std::strerror(errno));
    // The caller keeps this end; closing it without first writing a newline is what makes the
    // watcher act.
    const int ours = ends[0];
    // Away from 0 to 3, so that the child's own numbering cannot meet it.
    const int theirs = ::fcntl(ends[1], F_DUPFD_CLOEXEC, 10);
    ::close(ends[1]);
    // ends[1] is already closed at this point, so only our end is left to close.
    if (theirs < 0) {
        // Saved before close(), which may overwrite errno.
        const int error = errno;
        ::close(ours);
        throw std::runtime_error(std::string("could not make the watcher's socket: ")
                                 + std::strerror(error));
    }

    // The word after the script becomes $0, so $1 is root and the rest is the command. The
    // subshell ignores hangups, interrupts, termination and broken pipes, then blocks on
    // descriptor 3. A newline makes read succeed and the subshell exits untouched. End of file
    // without one makes read fail, so the command runs and root is removed. `&` lets the outer
    // shell end at once, leaving the subshell without its parent. `cd /` keeps its working
    // directory out of root.
    std::vector<std::string> args = {
        "/bin/sh", "-c",
        "cd / || exit 1\n"
        "root=$1; shift\n"
        "(\n"
        "  trap '' HUP INT TERM PIPE\n"
        "  if read -r line <&3; then exit 0; fi\n"
        "  \"$@\"\n"
        "  rm -rf -- \"$root\"\n"
        ") &\n",
        "gatehold-watcher", root};
    // These words become "$@" after the script's shift.
    args.insert(args.end(), command.begin(), command.end());
    // argv points into the strings of args, which must stay alive and unchanged until posix_spawn
    // returns.
    std::vector<char *> argv;
    for (std::string &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input and output go to /dev/null and standard error copies output, so the watcher
    // never writes into the test's output.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // dup2 clears close-on-exec on the copy.
    posix_spawn_file_actions_adddup2(&actions, theirs, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // An empty mask, so the watcher does not inherit signals this process blocks. A new session
    // takes it out of the test's process group, where a group kill would reach it.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);
    pid_t shell = 0;
    const int error = ::posix_spawn(&shell, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(theirs);
    // posix_spawn returns its error number instead of setting errno.
    if (error != 0) {
        ::close(ours);
        throw std::runtime_error(std::string("could not start the watcher: ")
                                 + std::strerror(error));
    }
    int status = 0;
    // Reaps the outer shell, which exits as soon as it has put the subshell in the background;
    // retried when a signal interrupts the wait.
    while (::waitpid(shell, &status, 0) < 0 && errno == EINTR) {
    }
    return ours;
}

void ReleaseWatcher(int &watcher, bool clean)
{
    // A negative descriptor means it was already released, so a second call does nothing.
    if (watcher < 0)
        return;
    // MSG_NOSIGNAL turns a send to a watcher that is already gone into an error instead of a
    // SIGPIPE that would end this process.
    if (clean)
        ::send(watcher, "\n", 1, MSG_NOSIGNAL);
    ::close(watcher);
    watcher = -1;
}

std::vector<std::string> KillByPidFile(const std::string &pidFile)
{
    // The pid file becomes $0. With no readable file, cat fails and the && chain stops before
    // kill. After a kill, the sleep delays the watcher's rm -rf by a second.
    return {"/bin/sh", "-c", "pid=$(cat \"$0\" 2>/dev/null) && kill \"$pid\" && sleep 1",
            pidFile};
}

void WritePidFile(const std::string &pidFile, long long pid)
{
    QFile f(QString::fromStdString(pidFile));
    const QByteArray text = QByteArray::number(pid) + '\n';
    // Truncate keeps digits of an older, longer pid from staying behind; flush() reports a failed
    // write here rather than silently at close.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size()
        || !f.flush())
        throw std::runtime_error("could not write " + pidFile + ": "
                                 + f.errorString().toStdString());
}

namespace {

// Binds a socket of `type` to 127.0.0.1:`port` (0: any) and returns the port
// it got, or 0 when the port is taken.
int bindLoopback(int type, int port)
{
    // With port 0 the kernel picks a free port, and getsockname reads back which one. A failed
    // bind, for example a port in use, leaves got at 0. The socket is closed again, so the port is
    // only known to have been free at this moment.
    const int s = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (s < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    socklen_t size = sizeof address;
    int got = 0;
    if (::bind(s, reinterpret_cast<sockaddr *>(&address), size) == 0
        && ::getsockname(s, reinterpret_cast<sockaddr *>(&address), &size) == 0)
        got = ntohs(address.sin_port);
    ::close(s);
    return got;
}

} // namespace

int FreeLoopbackPort(bool udpToo)
{
    // Each try takes a TCP port the kernel chooses. With udpToo it must also bind UDP under the
    // same number, or another try follows; 100 tries in all. A TCP result of 0 means no socket or
    // no bind at all, so trying again is pointless.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int port = bindLoopback(SOCK_STREAM, 0);
        if (port == 0)
            break;
        if (!udpToo || bindLoopback(SOCK_DGRAM, port) == port)
            return port;
    }
    throw std::runtime_error("found no free port on 127.0.0.1");
}

QString TemporaryTemplate(const QString &name, bool reachableByOthers)
{
    QString base = QDir::tempPath();
    // 60 characters leave room within sockaddr_un's 107 bytes for "/", `name`, "-XXXXXX" and a
    // socket file name.
    bool usable = base.size() <= 60;
    // Walks from base up through each parent short of "/", requiring the execute bit for others on
    // each; a failed stat also counts against it. For example, tempPath "/home/u/tmp" under a
    // /home/u of mode 0700 fails, and /tmp is used.
    for (QString dir = base; usable && reachableByOthers && dir != QStringLiteral("/");
         dir = QFileInfo(dir).absolutePath()) {
        struct stat st {};
        usable = ::stat(QFile::encodeName(dir).constData(), &st) == 0 && (st.st_mode & S_IXOTH);
    }
    if (!usable)
        base = QStringLiteral("/tmp");
    return base + QLatin1Char('/') + name + QStringLiteral("-XXXXXX");
}

QProcessEnvironment PostgresEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &key : env.keys()) {
        // Drops every variable beginning with "PG", whatever libpq makes of it.
        if (key.startsWith(QStringLiteral("PG")))
            env.remove(key);
    }
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    // libpq reads this as seconds.
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
    return env;
}

QString FindProgram(const QString &name)
{
    QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"),
                                                      QStringLiteral("/sbin"),
                                                      QStringLiteral("/usr/bin")});
    return found;
}

std::string MissingPrograms(const std::vector<std::pair<QString, std::string>> &programs)
{
    std::string missing;
    for (const auto &[program, package] : programs) {
        if (!FindProgram(program).isEmpty())
            continue;
        // Entries are joined with ", " and listed in the order given.
        if (!missing.empty())
            missing += ", ";
        missing += program.toStdString() + " (Debian package " + package + ")";
    }
    return missing;
}

std::string RunProgram(const QString &program, const QStringList &args,
                       const QProcessEnvironment &environment, const QString &input,
                       const QString &workingDir, std::chrono::seconds limit)
{
    // Used only in error messages; arguments are joined with single spaces, without quoting.
    const std::string text = QStringList(QStringList{program} + args).join(' ').toStdString();
    QProcess p;
    p.setProcessEnvironment(environment);
    p.setWorkingDirectory(workingDir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    // An empty `input` means the null device, so the program sees end of input at once instead of
    // waiting.
    p.setStandardInputFile(input.isEmpty() ? QProcess::nullDevice() : input);
    p.start(program, args);
    if (!p.waitForStarted(10000))
        throw std::runtime_error(text + " did not start: " + p.errorString().toStdString());
    // The limit in milliseconds, e.g. 30 s gives 30000. On a timeout the program is killed and
    // given 5 s to end, so that what it wrote so far can still be read into the message.
    if (!p.waitForFinished(int(std::chrono::milliseconds(limit).count()))) {
        p.kill();
        p.waitForFinished(5000);
        throw std::runtime_error(text + " did not finish within " + std::to_string(limit.count())
                                 + " s; it said: " + p.readAll().toStdString());
    }
    const std::string said = p.readAll().toStdString();
    // A crash or any non-zero exit code throws, with everything the program wrote.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error(text + " failed (exit code " + std::to_string(p.exitCode())
                                 + "): " + said);
    return said;
}

bool WaitForPort(int port, std::chrono::milliseconds limit,
                 const std::function<bool()> &stillRunning)
{
    using namespace std::chrono_literals;
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // A fresh socket for each try, closed right after connect, whatever the result.
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (s < 0)
            return false;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(uint16_t(port));
        const bool connected
            = ::connect(s, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
        ::close(s);
        if (connected)
            return true;
        // stillRunning is asked after each refused connect, so a server that has died ends the
        // wait early. The deadline is checked only after a try, so even a zero limit gets one
        // connect.
        if (!stillRunning() || std::chrono::steady_clock::now() > until)
            return false;
        // Tries come about every 20 ms plus the time connect takes.
        std::this_thread::sleep_for(20ms);
    }
}

} // namespace gatehold::testing
