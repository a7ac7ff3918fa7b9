// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "SecuredServer.h"

#include "SharedPgServer.h"

#include <SecuredUsersTable.h>
#include <ServerUri.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <stdexcept>

namespace gatehold::testing {

const std::vector<TServerPerson> &Staff()
{
    // Built once, on the first call, and kept for the whole program, so every caller gets a
    // reference to the same list. The last field is the level shown in the header: 0, 3 and 5.
    static const std::vector<TServerPerson> staff = {
        {"master", "Master", "Master-pw1", 0, 0},
        {"amy", "Pond, Amy", "Amy-pw-3", 0, 3},
        {"zed", "Zed", "Zed-pw-5", 0, 5},
    };
    return staff;
}

SecuredUsers::SecuredUsers(const std::vector<TServerPerson> &persons, const std::string &table,
                           const std::string &prefix)
    : table_(table)
{
    PgServer &server = SharedPgServer();
    const std::string database = server.CreateDatabase();
    // CreateDatabase gives the URI; the database's name is its path.
    const std::size_t from = database.find(":///") + 4;
    const std::string name = database.substr(from, database.find('?') - from);
    // The superuser's URI is kept because the destructor needs it to drop the table and its roles
    // again.
    adminUri_ = database;
    uri_ = server.UriWithoutUser(name);
    CreateSecuredUsersTable(adminUri_, table_, prefix, persons);
}

SecuredUsers::~SecuredUsers()
{
    // A destructor that threw would end the program if it ran during another exception's
    // unwinding, so any failure here is swallowed.
    try {
        DropSecuredTable(adminUri_, table_);
    } catch (const std::exception &) {
        // A test that dropped it itself, or a server already gone.
    }
}

std::string SecuredUsers::UriAs(const std::string &user, const std::string &password) const
{
    return ServerUriWithLogin(uri_, user, password);
}

RawSession::RawSession(const std::string &uri)
{
    // PQconnectdb returns a connection object even when it fails. The message is copied before
    // PQfinish frees that object, and only then is the error thrown.
    conn_ = PQconnectdb(uri.c_str());
    if (PQstatus(conn_) != CONNECTION_OK) {
        const std::string message = PQerrorMessage(conn_);
        PQfinish(conn_);
        conn_ = nullptr;
        throw std::runtime_error("cannot connect: " + message);
    }
    // The capture-less lambda converts to the C function pointer libpq expects. It drops the
    // server's notices instead of letting them reach stderr.
    PQsetNoticeProcessor(conn_, [](void *, const char *) {}, nullptr);
}

RawSession::~RawSession()
{
    PQfinish(conn_);
}

Outcome RawSession::exec(const std::string &sql)
{
    PGresult *r = PQexec(conn_, sql.c_str());
    Outcome outcome;
    const ExecStatusType status = PQresultStatus(r);
    // Only a finished command or a result set counts as ok. An empty query or any error leaves
    // `ok` false.
    outcome.ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    // The SQLSTATE field is null when the server reported no error, so `state` stays empty for a
    // success.
    if (const char *state = PQresultErrorField(r, PG_DIAG_SQLSTATE))
        outcome.state = state;
    outcome.message = PQresultErrorMessage(r);
    for (int row = 0; row < PQntuples(r); ++row) {
        outcome.rows.emplace_back();
        for (int column = 0; column < PQnfields(r); ++column)
            outcome.rows.back().emplace_back(PQgetvalue(r, row, column));
    }
    PQclear(r);
    return outcome;
}

std::string RawSession::value(const std::string &sql)
{
    const Outcome outcome = exec(sql);
    // A statement that succeeds but returns no rows or no columns is treated like a failure, so
    // the caller never indexes an empty result.
    if (!outcome.ok || outcome.rows.empty() || outcome.rows[0].empty())
        throw std::runtime_error(sql + ": " + outcome.message);
    return outcome.rows[0][0];
}

std::string ScramVerifier(const std::string &user, const std::string &password)
{
    PGconn *conn = PQconnectdb(SharedPgServer().Uri("postgres").c_str());
    // The verifier is computed with the named algorithm rather than the server's default. The
    // returned string belongs to libpq and is freed with PQfreemem, while null turns into an empty
    // verifier and so into the throw below.
    char *made = PQencryptPasswordConn(conn, password.c_str(), user.c_str(), "scram-sha-256");
    std::string verifier = made ? made : "";
    PQfreemem(made);
    PQfinish(conn);
    if (verifier.empty())
        throw std::runtime_error("cannot compute a verifier");
    return verifier;
}

bool CanConnect(const std::string &uri)
{
    // The connection is closed at once; only whether it reached CONNECTION_OK is kept.
    PGconn *conn = PQconnectdb(uri.c_str());
    const bool ok = PQstatus(conn) == CONNECTION_OK;
    PQfinish(conn);
    return ok;
}

namespace {

QString psqlProgram()
{
    const QString found = QStandardPaths::findExecutable("psql");
    if (!found.isEmpty())
        return found;
    // When psql is not in PATH, each version directory under /usr/lib/postgresql is tried in the
    // listing's order, and the first one holding bin/psql wins.
    for (const QString &version : QDir("/usr/lib/postgresql").entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (QFile::exists("/usr/lib/postgresql/" + version + "/bin/psql"))
            return "/usr/lib/postgresql/" + version + "/bin/psql";
    throw std::runtime_error("psql not found");
}

} // namespace

PsqlSession::PsqlSession(const std::string &uri, const std::string &name,
                         const std::string &watcherUri)
    : process_(std::make_unique<QProcess>()), name_(name), watcher_(watcherUri)
{
    // The name is appended as one more URI parameter. For example, "…?host=/tmp" becomes
    // "…?host=/tmp&application_name=amy", and a URI without '?' gets "?application_name=amy"
    // instead.
    const std::string named = uri + (uri.find('?') == std::string::npos ? "?" : "&")
                              + "application_name=" + name;
    process_->setProcessChannelMode(QProcess::MergedChannels);
    // -X keeps psql from reading the user's startup file. Merged channels let finish() return
    // errors and output together.
    process_->start(psqlProgram(), {"-X", "-q", "-d", QString::fromStdString(named)});
    if (!process_->waitForStarted(10000))
        throw std::runtime_error("psql did not start");
}

PsqlSession::~PsqlSession()
{
    // Closing standard input lets psql end on EOF, which closes its session. It is killed only if
    // it has not ended within five seconds.
    if (process_->state() != QProcess::NotRunning) {
        process_->closeWriteChannel();
        if (!process_->waitForFinished(5000)) {
            process_->kill();
            process_->waitForFinished(5000);
        }
    }
}

void PsqlSession::send(const std::string &sql)
{
    process_->write(QByteArray::fromStdString(sql + "\n"));
    // Waiting for the bytes to be written makes sure the statement has reached psql's input before
    // the caller goes on.
    process_->waitForBytesWritten(5000);
}

bool PsqlSession::run(const std::string &sql, int seconds)
{
    send(sql + ";");
    // The session is found by its application_name. The statement text is dollar-quoted, so single
    // quotes in `sql` need no escaping, and it is matched both with and without its ';'.
    const std::string state = "SELECT count(*) FROM pg_stat_activity WHERE application_name = '"
                              + name_ + "' AND state IN ('idle', 'idle in transaction',"
                              " 'idle in transaction (aborted)') AND query IN ($q$" + sql + "$q$, $q$" + sql + ";$q$)";
    // Each turn waits at most 20 ms for psql's output. With the default of 20 seconds that is 1000
    // turns, plus the time the watcher's own queries take.
    for (int i = 0; i < seconds * 50; ++i) {
        if (watcher_.value(state) == "1")
            return true;
        // A psql that has exited ends the wait at once instead of polling until the time runs out.
        if (process_->state() == QProcess::NotRunning)
            return false;
        process_->waitForReadyRead(20);
    }
    return false;
}

bool PsqlSession::running() const
{
    return process_->state() != QProcess::NotRunning;
}

std::string PsqlSession::finish()
{
    process_->closeWriteChannel();
    if (!process_->waitForFinished(10000))
        process_->kill();
    // Neither run() nor send() reads psql's output, so everything printed since the start is still
    // buffered and readAll returns it all here.
    process_->waitForFinished(5000);
    return process_->readAll().toStdString();
}

} // namespace gatehold::testing
