// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "PgServer.h"
#include "Daemon.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace gatehold::testing {

namespace {

using namespace std::chrono_literals;

const QStringList kPrograms = {QStringLiteral("initdb"), QStringLiteral("pg_ctl"),
                               QStringLiteral("postgres"), QStringLiteral("createdb")};

// Whether `dir` holds every program the server needs.
bool hasPrograms(const QString &dir)
{
    return !dir.isEmpty() && std::all_of(kPrograms.begin(), kPrograms.end(), [&](const QString &p) {
        return QFileInfo(QDir(dir).filePath(p)).isExecutable();
    });
}

// The directory of initdb and pg_ctl. Debian keeps them out of PATH, under
// /usr/lib/postgresql/<version>/bin, and its pg_config (libpq-dev) names that
// directory. GATEHOLD_PG_BINDIR, when set, is the only place looked at.
QString findBinDir()
{
    QStringList looked;
    if (const QString forced = qEnvironmentVariable("GATEHOLD_PG_BINDIR"); !forced.isEmpty()) {
        if (hasPrograms(forced))
            return forced;
        looked << forced + QStringLiteral(" (GATEHOLD_PG_BINDIR)");
    } else {
        if (const QString pgConfig = QStandardPaths::findExecutable(QStringLiteral("pg_config"));
            !pgConfig.isEmpty()) {
            QProcess p;
            p.start(pgConfig, {QStringLiteral("--bindir")});
            if (p.waitForFinished(10000) && p.exitCode() == 0) {
                const QString dir = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
                if (hasPrograms(dir))
                    return dir;
                looked << dir + QStringLiteral(" (pg_config --bindir)");
            }
        }
        // Newest version first.
        QDir versions(QStringLiteral("/usr/lib/postgresql"));
        QStringList names = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
            return a.toInt() > b.toInt();
        });
        for (const QString &name : names) {
            const QString dir = versions.filePath(name + QStringLiteral("/bin"));
            if (hasPrograms(dir))
                return dir;
        }
        looked << versions.filePath(QStringLiteral("*/bin"));
        if (const QString initdb = QStandardPaths::findExecutable(QStringLiteral("initdb"));
            !initdb.isEmpty()) {
            const QString dir = QFileInfo(initdb).absolutePath();
            if (hasPrograms(dir))
                return dir;
        }
        looked << QStringLiteral("PATH");
    }
    throw std::runtime_error(
        "PostgreSQL is not installed: its server programs (" + kPrograms.join(", ").toStdString()
        + ") were not found in " + looked.join("; ").toStdString()
        + ". Install the postgresql package (scripts/setup.sh does).");
}

// The socket directory is ours alone, so the number only names the socket
// file; one that no TCP server holds keeps this server apart from any other
// in logs and process lists.
int freePort()
{
    int port = 5432;
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return port;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(s, reinterpret_cast<sockaddr *>(&address), size) == 0
        && ::getsockname(s, reinterpret_cast<sockaddr *>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    ::close(s);
    return port;
}

std::string readTail(const QString &file, qint64 bytes)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    f.seek(std::max<qint64>(0, f.size() - bytes));
    return f.readAll().toStdString();
}


struct Command {
    QString program;
    QStringList args;

    std::string text() const
    {
        return QStringList(QStringList{program} + args).join(' ').toStdString();
    }
};

// Run as root, a server program runs as postgres, through runuser.
Command serverCommand(const std::string &runuser, const QString &program, const QStringList &args)
{
    if (runuser.empty())
        return {program, args};
    return {QString::fromStdString(runuser),
            QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"),
                        program}
                + args};
}

// Runs `command` to its end, within `timeout`; throws with its output when it
// fails.
void run(const Command &command, const QString &workingDir, std::chrono::seconds timeout)
{
    QProcess p;
    p.setProcessEnvironment(PostgresEnvironment());
    p.setWorkingDirectory(workingDir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(command.program, command.args);
    if (!p.waitForStarted(10000))
        throw std::runtime_error(command.text() + " did not start: " + p.errorString().toStdString());
    if (!p.waitForFinished(int(std::chrono::milliseconds(timeout).count()))) {
        p.kill();
        p.waitForFinished(5000);
        throw std::runtime_error(command.text() + " did not finish within "
                                 + std::to_string(timeout.count()) + " s; it said: "
                                 + p.readAll().toStdString());
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error(command.text() + " failed (exit code "
                                 + std::to_string(p.exitCode()) + "): "
                                 + p.readAll().toStdString());
}

// Waits, within `limit`, for `pid` to end.
bool waitForEnd(pid_t pid, std::chrono::milliseconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (PgServer::IsRunning(pid)) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// A single-quoted string in postgresql.conf.
std::string confString(const std::string &value)
{
    std::string quoted = "'";
    for (char c : value) {
        if (c == '\'')
            quoted += '\'';
        quoted += c;
    }
    return quoted + "'";
}

// The lines, one each, ending in a newline; a line break inside one would
// make two lines where one was meant.
std::string lines(const std::vector<std::string> &lines)
{
    std::string text;
    for (const std::string &line : lines) {
        if (line.find_first_of("\r\n") != std::string::npos)
            throw std::invalid_argument("a configuration line holds a line break: " + line);
        text += line + "\n";
    }
    return text;
}

// Replaces `file` with `text`, readable by the server.
void writeFile(const QString &file, const std::string &text)
{
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)
        || f.write(text.data(), qint64(text.size())) != qint64(text.size()) || !f.flush())
        throw std::runtime_error("could not write " + file.toStdString() + ": "
                                 + f.errorString().toStdString());
}

} // namespace

PgServer::PgServer(PgServerOptions options)
    : options_(options), dir_(TemporaryTemplate("gatehold-pg", ::geteuid() == 0))
{
    prepare();
}

PgServer::PgServer(PgServerOptions options, StandbyOf of)
    : options_(options), primary_(of.primary),
      dir_(TemporaryTemplate("gatehold-pg", ::geteuid() == 0))
{
    prepare();
}

void PgServer::prepare()
{
    if (!dir_.isValid())
        throw std::runtime_error("could not make a temporary directory for PostgreSQL: "
                                 + dir_.errorString().toStdString());
    root_ = dir_.path().toStdString();
    socketDir_ = root_ + "/socket";
    dataDir_ = root_ + "/data";
    binDir_ = findBinDir().toStdString();

    if (::mkdir(socketDir_.c_str(), 0700) != 0)
        throw std::runtime_error("could not make " + socketDir_ + ": " + std::strerror(errno));
    if (::geteuid() == 0) {
        // initdb and the server refuse to run as root.
        const passwd *user = ::getpwnam("postgres");
        if (!user)
            throw std::runtime_error("the tests run as root, so PostgreSQL must run as the system "
                                     "user postgres, and there is none (the postgresql package "
                                     "makes it)");
        QString runuser = QStandardPaths::findExecutable(QStringLiteral("runuser"));
        if (runuser.isEmpty())
            runuser = QStandardPaths::findExecutable(
                QStringLiteral("runuser"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
        runuser_ = runuser.toStdString();
        if (runuser_.empty())
            throw std::runtime_error("the tests run as root, so PostgreSQL must run as the system "
                                     "user postgres, and runuser (util-linux) was not found");
        for (const std::string &dir : {root_, socketDir_}) {
            if (::chown(dir.c_str(), user->pw_uid, user->pw_gid) != 0)
                throw std::runtime_error("could not give " + dir + " to postgres: "
                                         + std::strerror(errno));
        }
    }
    port_ = freePort();

    startWatcher();
    try {
        start();
    } catch (...) {
        stop();
        throw;
    }
}

PgServer::~PgServer()
{
    stop();
}

void PgServer::start()
{
    const QString bin = QString::fromStdString(binDir_);
    const QString root = QString::fromStdString(root_);
    const QString data = QString::fromStdString(dataDir_);

    if (primary_) {
        // A standby starts as a copy of its primary, told to stream from it
        // (-R); the settings below then override the primary's port and socket.
        run(serverCommand(runuser_, bin + QStringLiteral("/pg_basebackup"),
                          {QStringLiteral("-D"), data, QStringLiteral("-R"), QStringLiteral("-X"),
                           QStringLiteral("stream"), QStringLiteral("-c"), QStringLiteral("fast"),
                           QStringLiteral("--no-sync"), QStringLiteral("-h"),
                           QString::fromStdString(primary_->socketDir_), QStringLiteral("-p"),
                           QString::number(primary_->port_), QStringLiteral("-U"),
                           QStringLiteral("postgres"), QStringLiteral("-w")}),
            root, 120s);
    } else {
        // C collation compares bytes, as SQLite does; trust lets the superuser
        // in through the socket without a password.
        run(serverCommand(runuser_, bin + QStringLiteral("/initdb"),
                          {QStringLiteral("-D"), data, QStringLiteral("-U"),
                           QStringLiteral("postgres"), QStringLiteral("-A"), QStringLiteral("trust"),
                           QStringLiteral("-E"), QStringLiteral("UTF8"),
                           QStringLiteral("--locale=C"), QStringLiteral("--no-sync"),
                           QStringLiteral("--no-instructions")}),
            root, 60s);
    }
    const bool streams = options_.replicated || primary_;

    // Nothing here needs to survive a crash, so nothing is written twice or
    // waited for, unless asked; the settings are small, since many test
    // programs may each have a server running at once.
    QFile conf(data + QStringLiteral("/postgresql.conf"));
    if (!conf.open(QIODevice::Append | QIODevice::Text))
        throw std::runtime_error("could not add settings to " + conf.fileName().toStdString()
                                 + ": " + conf.errorString().toStdString());
    const std::string settings = "\n# Set by the tests' PgServer.\n"
                                 "listen_addresses = "
                                 + std::string(options_.tcp ? "'127.0.0.1'" : "''") + "\n"
                                 "unix_socket_directories = "
                                 + confString(socketDir_) + "\nport = " + std::to_string(port_)
                                 + "\n"
                                 + (options_.durable ? "fsync = on\n"
                                                       "synchronous_commit = on\n"
                                                       "full_page_writes = on\n"
                                                       "shared_buffers = 128MB\n"
                                                       "autovacuum = on\n"
                                                     : "fsync = off\n"
                                                       "synchronous_commit = off\n"
                                                       "full_page_writes = off\n"
                                                       "wal_level = minimal\n"
                                                       "max_wal_senders = 0\n"
                                                       "shared_buffers = 16MB\n"
                                                       "autovacuum = off\n")
                                 // A commit waits for the standby's copy: none is
                                 // acknowledged that a promoted standby lacks.
                                 + (streams ? "wal_level = replica\n"
                                              "max_wal_senders = 4\n"
                                              "synchronous_commit = on\n"
                                            : "")
                                 + "max_connections = " + std::to_string(options_.maxConnections)
                                 + "\n"
                                   "jit = off\n"
                                   "password_encryption = 'scram-sha-256'\n"
                                 + (options_.keytab.empty()
                                        ? ""
                                        : "krb_server_keyfile = " + confString(options_.keytab)
                                              + "\n");
    if (conf.write(settings.data(), qint64(settings.size())) != qint64(settings.size())
        || !conf.flush())
        throw std::runtime_error("could not add settings to " + conf.fileName().toStdString());
    conf.close();

    writeHba();
    writeFile(data + QStringLiteral("/pg_ident.conf"),
              "# Set by the tests' PgServer.\n" + lines(options_.identLines));

    const QString log = root + QStringLiteral("/server.log");
    try {
        run(serverCommand(runuser_, bin + QStringLiteral("/pg_ctl"),
                          {QStringLiteral("start"), QStringLiteral("-D"), data, QStringLiteral("-l"),
                           log, QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("30"),
                           QStringLiteral("-s")}),
            root, 45s);
    } catch (const std::exception &e) {
        throw std::runtime_error(std::string(e.what()) + "\nThe server's log ends with:\n"
                                 + readTail(log, 2000));
    }

    // postmaster.pid starts with the server's process id.
    QFile pidFile(data + QStringLiteral("/postmaster.pid"));
    if (pidFile.open(QIODevice::ReadOnly))
        pid_ = pid_t(pidFile.readLine().trimmed().toInt());
    if (pid_ <= 0)
        throw std::runtime_error("the server started but " + pidFile.fileName().toStdString()
                                 + " does not name its process");
}

// The given lines come first (first match wins). After them the superuser
// comes in through the socket without a password, as the tests that make
// tables expect; every other role proves its password with SCRAM-SHA-256, as
// an office's server would make its people do.
void PgServer::writeHba() const
{
    const bool streams = options_.replicated || primary_;
    const std::string rules = "# Set by the tests' PgServer.\n" + lines(options_.hbaLines)
                              + "local all postgres trust\n"
                              + (streams ? "local replication postgres trust\n" : "")
                              + "local all all scram-sha-256\n"
                              + (options_.tcp ? "host all all 127.0.0.1/32 scram-sha-256\n" : "");
    // initdb makes the file the server's own: it is rewritten in place, so
    // that it stays so.
    writeFile(QString::fromStdString(dataDir_) + QStringLiteral("/pg_hba.conf"), rules);
}

// Should this process end without stopping the server, the watcher stops it
// and removes the directory.
void PgServer::startWatcher()
{
    const Command stopCommand = serverCommand(
        runuser_, QString::fromStdString(binDir_) + QStringLiteral("/pg_ctl"),
        {QStringLiteral("stop"), QStringLiteral("-D"), QString::fromStdString(dataDir_),
         QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("-w"),
         QStringLiteral("-t"), QStringLiteral("30"), QStringLiteral("-s")});
    std::vector<std::string> command = {stopCommand.program.toStdString()};
    for (const QString &arg : stopCommand.args)
        command.push_back(arg.toStdString());
    watcher_ = StartWatcher(root_, command);
}

void PgServer::stop()
{
    bool clean = true;
    const QString data = QString::fromStdString(dataDir_);
    if (pid_ > 0 || QFile::exists(data + QStringLiteral("/postmaster.pid"))) {
        try {
            run(serverCommand(runuser_, QString::fromStdString(binDir_) + QStringLiteral("/pg_ctl"),
                              {QStringLiteral("stop"), QStringLiteral("-D"), data,
                               QStringLiteral("-m"), QStringLiteral("immediate"),
                               QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("30"),
                               QStringLiteral("-s")}),
                QStringLiteral("/"), 45s);
        } catch (const std::exception &e) {
            qWarning("PgServer: %s", e.what());
        }
        // pg_ctl returns once the server has removed its pid file, a moment
        // before the process is gone.
        if (pid_ > 0 && !waitForEnd(pid_, 10s)) {
            ::kill(pid_, SIGKILL);
            clean = waitForEnd(pid_, 10s);
        }
        pid_ = 0;
    }
    clean = dir_.remove() && clean;
    ReleaseWatcher(watcher_, clean);
}

std::unique_ptr<PgServer> PgServer::StartStandby()
{
    if (!options_.replicated)
        throw std::logic_error("StartStandby: this server was not started replicated");
    PgServerOptions options = options_;
    options.replicated = false;
    std::unique_ptr<PgServer> standby(new PgServer(options, StandbyOf{this}));
    // From now on a commit waits for the standby; until it has caught up,
    // commits wait for it.
    Psql("ALTER SYSTEM SET synchronous_standby_names = '*'");
    Psql("SELECT pg_reload_conf()");
    return standby;
}

void PgServer::Halt()
{
    run(serverCommand(runuser_, QString::fromStdString(binDir_) + QStringLiteral("/pg_ctl"),
                      {QStringLiteral("stop"), QStringLiteral("-D"),
                       QString::fromStdString(dataDir_), QStringLiteral("-m"),
                       QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("-t"),
                       QStringLiteral("30"), QStringLiteral("-s")}),
        QString::fromStdString(root_), 45s);
    if (pid_ > 0 && !waitForEnd(pid_, 10s))
        ::kill(pid_, SIGKILL);
    pid_ = 0;
}

void PgServer::Freeze()
{
    signalAll(SIGSTOP);
}

void PgServer::Thaw()
{
    signalAll(SIGCONT);
}

// The main process and every process it started (one per session, and its
// helpers), found by their parent in /proc.
void PgServer::signalAll(int signal)
{
    if (pid_ <= 0)
        throw std::logic_error("the server is not running");
    ::kill(pid_, signal);
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = pid_t(entry.toInt(&number));
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (name) state ppid ...: the name may hold spaces, so read after ')'.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> after = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (after.size() > 1 && after[1].toLong() == pid_)
            ::kill(pid, signal);
    }
}

void PgServer::Promote()
{
    run(serverCommand(runuser_, QString::fromStdString(binDir_) + QStringLiteral("/pg_ctl"),
                      {QStringLiteral("promote"), QStringLiteral("-D"),
                       QString::fromStdString(dataDir_), QStringLiteral("-w"),
                       QStringLiteral("-t"), QStringLiteral("30"), QStringLiteral("-s")}),
        QString::fromStdString(root_), 45s);
}

std::string PgServer::DatabaseOf(const std::string &uri)
{
    const std::size_t from = uri.find(":///") + 4;
    return uri.substr(from, uri.find('?') - from);
}

void PgServer::Psql(const std::string &sql, const std::string &database)
{
    run({QString::fromStdString(binDir_) + QStringLiteral("/psql"),
         {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
          QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"),
          QString::fromStdString(socketDir_), QStringLiteral("-p"), QString::number(port_),
          QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("-w"),
          QStringLiteral("-d"), QString::fromStdString(database), QStringLiteral("-c"),
          QString::fromStdString(sql)}},
        QString::fromStdString(root_), 30s);
}

std::string PgServer::CreateDatabase()
{
    const std::string name = "gatehold_" + std::to_string(++databases_);
    run({QString::fromStdString(binDir_) + QStringLiteral("/createdb"),
         {QStringLiteral("-h"), QString::fromStdString(socketDir_), QStringLiteral("-p"),
          QString::number(port_), QStringLiteral("-U"), QStringLiteral("postgres"),
          QStringLiteral("-w"), QString::fromStdString(name)}},
        QString::fromStdString(root_), 30s);
    return Uri(name);
}

std::string PgServer::Uri(const std::string &database) const
{
    return UriWithoutUser(database) + "&user=postgres";
}

std::string PgServer::UriWithoutUser(const std::string &database) const
{
    const auto encode = [](const std::string &text) {
        return QUrl::toPercentEncoding(QString::fromStdString(text), "/").toStdString();
    };
    return "postgresql:///" + encode(database) + "?host=" + encode(socketDir_)
           + "&port=" + std::to_string(port_);
}

std::string PgServer::TcpUri(const std::string &database) const
{
    if (!options_.tcp)
        throw std::logic_error("TcpUri: this server was not started with tcp");
    return "postgresql://localhost:" + std::to_string(port_) + "/"
           + QUrl::toPercentEncoding(QString::fromStdString(database)).toStdString();
}

namespace {

// How many times the server has said it read its configuration files again.
int reloads(const QString &log)
{
    QFile f(log);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return int(f.readAll().count("received SIGHUP, reloading configuration files"));
}

} // namespace

void PgServer::ReloadHba(std::vector<std::string> hbaLines)
{
    lines(hbaLines); // a line break in one is refused before anything changes
    std::vector<std::string> previous = std::move(options_.hbaLines);
    options_.hbaLines = std::move(hbaLines);
    try {
        writeHba();
        // A file the server cannot parse would be refused at the reload and
        // the old rules kept, silently but for the log; the view parses the
        // file as it is now.
        Psql("DO $$ DECLARE faults text; BEGIN "
             "SELECT string_agg('line ' || line_number || ': ' || error, '; ') INTO faults "
             "FROM pg_hba_file_rules WHERE error IS NOT NULL; "
             "IF faults IS NOT NULL THEN RAISE EXCEPTION 'pg_hba.conf: %', faults; END IF; "
             "END $$");
    } catch (const std::exception &e) {
        options_.hbaLines = std::move(previous);
        writeHba();
        throw std::runtime_error(std::string("ReloadHba: the server keeps its rules: ")
                                 + e.what());
    }
    // The postmaster reads the files again when signalled, then goes back to
    // accepting connections: once it has said so in its log, every new
    // connection meets the new rules.
    const QString log = QString::fromStdString(root_) + QStringLiteral("/server.log");
    const int before = reloads(log);
    run(serverCommand(runuser_, QString::fromStdString(binDir_) + QStringLiteral("/pg_ctl"),
                      {QStringLiteral("reload"), QStringLiteral("-D"),
                       QString::fromStdString(dataDir_), QStringLiteral("-s")}),
        QString::fromStdString(root_), 30s);
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (reloads(log) <= before) {
        if (std::chrono::steady_clock::now() > until)
            throw std::runtime_error("the server did not reload its configuration within 20 s; "
                                     "its log ends with:\n"
                                     + readTail(log, 2000));
        std::this_thread::sleep_for(10ms);
    }
}

std::string PgServer::SocketFile() const
{
    return socketDir_ + "/.s.PGSQL." + std::to_string(port_);
}

bool PgServer::IsRunning(pid_t pid)
{
    if (pid <= 0 || (::kill(pid, 0) != 0 && errno == ESRCH))
        return false;
    // A process that has ended but not been reaped still answers kill(); its
    // state says it is a zombie. The state follows the name, which is in
    // parentheses.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0 || close + 2 >= line.size())
        return true;
    const char state = line.at(close + 2);
    return state != 'Z' && state != 'X';
}

} // namespace gatehold::testing
