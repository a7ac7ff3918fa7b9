// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// Links both libraries of a Gatehold built inside this application's build,
// and runs from that build.

#include <gatehold/Gatehold.h>
#include <gatehold/PasswordCipher.h>
#include <gatehold/Version.h>

#include <QApplication>

#include <cstring>
#include <iostream>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (std::strcmp(gatehold::VersionString(), GATEHOLD_VERSION_STRING) != 0) {
        std::cerr << "library " << gatehold::VersionString() << ", header "
                  << GATEHOLD_VERSION_STRING << '\n';
        return 1;
    }
    if (gatehold::DecryptPassword(gatehold::EncryptPassword("master")) != "master") {
        std::cerr << "cipher round trip failed\n";
        return 1;
    }
    gatehold::TGatehold security;
    security.SetName("Security");
    std::cout << "gatehold " << gatehold::VersionString() << ' ' << security.Name() << '\n';
    return 0;
}
