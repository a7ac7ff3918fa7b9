// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// A cold start through the library: an application whose form holds a
// TGatehold with AutoLogin, loaded from its description (argv[1]), so the
// login dialog shows while the component loads, as it does in a program.

#include "ReadyWatch.h"

#include <ComponentStream.h>
#include <Exceptions.h>
#include <Gatehold.h>

#include <QApplication>

#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DESCRIPTION-FILE\n", argv[0]);
        return 2;
    }
    gatehold::bench::ReadyWatch watch("Login", "Usuario");
    std::unique_ptr<gatehold::TComponent> form;
    try {
        form.reset(gatehold::ReadComponentFile(argv[1], nullptr));
    } catch (const gatehold::Exception &e) {
        std::fprintf(stderr, "%s\n", e.Message().c_str());
        return 1;
    }
    // Naming the class keeps the widgets library linked, whose loading
    // registers it for the description.
    const bool loggedIn = qobject_cast<gatehold::TGatehold *>(form.get()) != nullptr;
    std::fprintf(stderr, "the login dialog ended before it was ready (%s)\n",
                 loggedIn ? "component loaded" : "no component");
    return 1;
}
