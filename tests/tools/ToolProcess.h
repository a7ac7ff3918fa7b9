#pragma once

#include <QByteArray>
#include <QStringList>

#include <vector>

namespace gatehold::test {

struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the real gatehold executable to its end, with `input` on its stdin.
ToolRun runTool(const QStringList &args, const QByteArray &input = {});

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

} // namespace gatehold::test
