// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace gatehold::test {

struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

struct ToolOptions {
    QString workingDirectory; // none: the test's own
    // Without the capabilities that let root past permission bits, so that
    // a file's permissions keep the tool out as they keep any user out.
    // Tests that run as another user need nothing dropped.
    bool heldToPermissions = false;
    // Whether the tool warns of a password given on its command line. Off
    // by default, so that the tests that give one see the output of the
    // command alone; the tests of the warning turn it on.
    bool passwordWarning = false;
    // Run with umask 0, so that the mode of a file the tool makes is the
    // tool's own choice, not narrowed by the umask.
    bool noUmask = false;
    // Whether the tool takes tables whose hashes cost the least, as the
    // suite's do; the tests of its refusal turn it off.
    bool weakCosts = true;
};

// Why a run cannot be held to permissions: root whose permission overrides
// could not be taken from the tool, as this process lacks CAP_SETPCAP to drop
// them. Empty when it can be, or when there is nothing to drop.
std::string WhyPermissionsCannotHold();

// Runs the real gatehold executable to its end, with `input` on its stdin.
ToolRun runTool(const QStringList &args, const QByteArray &input = {},
                const ToolOptions &options = {});

// One exchange on a terminal: once `prompt` shows on stderr, `typed` is typed.
struct TerminalStep {
    QByteArray prompt;
    QByteArray typed;
};

struct TerminalRun : ToolRun {
    QByteArray echoed; // what the terminal showed of what was typed
};

// Runs gatehold with a pseudo-terminal as its stdin, going through the steps
// in order. A prompt that never comes is a test failure.
TerminalRun runToolOnTerminal(const QStringList &args, const std::vector<TerminalStep> &steps);

// What ToolOptions::passwordWarning unsets to let the tool warn.
inline constexpr char kNoPasswordWarning[] = "GATEHOLD_NO_PASSWORD_WARNING";

} // namespace gatehold::test
