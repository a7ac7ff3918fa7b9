#pragma once

#include <QByteArray>
#include <QStringList>

namespace gatehold::test {

struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the real gatehold executable to its end, with `input` on its stdin.
ToolRun runTool(const QStringList &args, const QByteArray &input = {});

} // namespace gatehold::test
