// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// Starts a Kerberos realm and an LDAP directory, says where they are (the
// KDC's process id and directory, then slapd's, one a line), and dies by
// SIGKILL, so that no destructor runs.

#include <KerberosRealm.h>
#include <LdapDirectory.h>

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    try {
        gatehold::testing::KerberosRealm realm;
        gatehold::testing::LdapDirectory directory;
        std::printf("%lld\n%s\n%lld\n%s\n", realm.Pid(), realm.Directory().c_str(),
                    directory.Pid(), directory.Directory().c_str());
        std::fflush(stdout);
        std::raise(SIGKILL);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    return 1;
}
