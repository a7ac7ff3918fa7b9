// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace gatehold::testing {

// A process outside the test's own that cleans up after a server the test
// started, should the test die without doing so (a crash, a sanitizer's
// abort, a kill at a timeout). It waits on a socket whose other end only the
// test holds; when that closes without a word, it runs `command` and removes
// `root`. It leaves its parent at once, so that a runner killing the test's
// process tree misses it. Returns the test's end of the socket.
int StartWatcher(const std::string &root, const std::vector<std::string> &command);

// An orderly stop: when `clean`, tells the watcher to go without touching
// anything; otherwise it does its work now. Sets `watcher` to -1.
void ReleaseWatcher(int &watcher, bool clean);

// A watcher's command that stops the process whose id is in `pidFile`, if
// any, and gives it a second to go.
std::vector<std::string> KillByPidFile(const std::string &pidFile);

// Writes `pid` to `pidFile`, for KillByPidFile.
void WritePidFile(const std::string &pidFile, long long pid);

// A TCP port on 127.0.0.1 that nothing listens on now (and, with `udpToo`, a
// UDP port of the same number that nothing holds either), for a server that
// is about to be started on it.
int FreeLoopbackPort(bool udpToo = false);

// A QTemporaryDir template for a directory named after `name`: short enough
// for a socket's path to fit in sockaddr_un (107 bytes), and, when
// `reachableByOthers`, under directories that other users (the server's
// `postgres`) can pass through; /tmp does both.
QString TemporaryTemplate(const QString &name, bool reachableByOthers);

// This process's environment without the variables of libpq and the server
// (PGHOST, PGDATA, PGOPTIONS, ...), which would point PostgreSQL's programs
// elsewhere; messages in English, and a connect timeout.
QProcessEnvironment PostgresEnvironment();

// The program `name`, looked for in PATH and then in /usr/sbin and /sbin
// (where Debian puts daemons, out of a plain user's PATH); "" when missing.
QString FindProgram(const QString &name);

// "" when every program is found; otherwise the missing ones and the Debian
// packages that bring them, e.g. "krb5kdc (Debian package krb5-kdc)".
std::string MissingPrograms(const std::vector<std::pair<QString, std::string>> &programs);

// Runs `program` to its end within `limit`, with `environment`, standard
// input from `input` (nothing when ""), in `workingDir`; returns what it
// wrote (both channels). Throws std::runtime_error with its output when it
// cannot start, fails or takes too long.
std::string RunProgram(const QString &program, const QStringList &args,
                       const QProcessEnvironment &environment, const QString &input,
                       const QString &workingDir, std::chrono::seconds limit);

// Waits, within `limit`, until something accepts TCP connections on
// 127.0.0.1:`port`; false when nothing did or `stillRunning` said no.
bool WaitForPort(int port, std::chrono::milliseconds limit,
                 const std::function<bool()> &stillRunning);

} // namespace gatehold::testing
