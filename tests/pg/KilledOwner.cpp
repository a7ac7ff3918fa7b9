// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// Starts a PostgreSQL server, says where it is (process id, directory,
// socket file, one a line), and dies by SIGKILL, so that no destructor runs.

#include <PgServer.h>

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    try {
        gatehold::testing::PgServer server;
        std::printf("%d\n%s\n%s\n", int(server.Pid()), server.Directory().c_str(),
                    server.SocketFile().c_str());
        std::fflush(stdout);
        std::raise(SIGKILL);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    return 1;
}
