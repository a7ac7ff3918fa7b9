// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// A real psql process that holds a session open for a test: a lock or a
// connection slot kept while the code under test runs in another process.

#include <QByteArray>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <stdexcept>
#include <string>

namespace gatehold::testing {

// The psql program: GATEHOLD_PG_BINDIR's, or the one in PATH. Throws
// std::runtime_error when there is none.
inline QString PsqlProgram()
{
    const QString bindir = qEnvironmentVariable("GATEHOLD_PG_BINDIR");
    if (!bindir.isEmpty() && QFileInfo(bindir + "/psql").isExecutable())
        return bindir + "/psql";
    const QString found = QStandardPaths::findExecutable("psql");
    if (found.isEmpty())
        throw std::runtime_error("psql is not installed");
    return found;
}

class PsqlSession {
public:
    // Connects to `uri` (with its password, if it needs one); throws
    // std::runtime_error when psql cannot be started or the server refuses.
    explicit PsqlSession(const std::string &uri)
    {
        process_.setProgram(PsqlProgram());
        process_.setArguments({"-X", "-q", "-A", "-t", "-v", "ON_ERROR_STOP=0",
                               QString::fromStdString(uri)});
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start();
        if (!process_.waitForStarted(10000))
            throw std::runtime_error("psql did not start");
        const std::string answer = Run("SELECT 'connected'");
        if (answer.find("connected") == std::string::npos)
            throw std::runtime_error("psql could not connect: " + answer);
    }
    ~PsqlSession()
    {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(10000)) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    PsqlSession(const PsqlSession &) = delete;
    PsqlSession &operator=(const PsqlSession &) = delete;

    // Runs one statement (or a line of them) and returns what psql printed,
    // errors included; "" when it did not answer within 20 seconds.
    std::string Run(const std::string &sql)
    {
        const QByteArray mark = "--gatehold-psql-done-" + QByteArray::number(++runs_) + "--";
        process_.write(QByteArray::fromStdString(sql) + ";\n\\echo " + mark + "\n");
        QByteArray said;
        while (!said.contains(mark)) {
            if (!process_.waitForReadyRead(20000))
                return {};
            said += process_.readAll();
        }
        return said.left(said.indexOf(mark)).trimmed().toStdString();
    }

private:
    QProcess process_;
    int runs_ = 0;
};

} // namespace gatehold::testing
