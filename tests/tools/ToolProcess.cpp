#include "ToolProcess.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace gatehold::test {

ToolRun runTool(const QStringList &args, const QByteArray &input)
{
    QProcess p;
    p.start(QStringLiteral(GATEHOLD_TOOL), args);
    if (!p.waitForStarted(10000)) {
        ADD_FAILURE() << "gatehold did not start";
        return {};
    }
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(60000)) {
        p.kill();
        ADD_FAILURE() << "gatehold did not finish";
        return {};
    }
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << "gatehold crashed";
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

} // namespace gatehold::test
