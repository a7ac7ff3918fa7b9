// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// The tests' own PostgreSQL server: it starts, keeps databases apart, is
// reached through its socket with libpq, and leaves nothing behind, whether
// its owner stops it or dies.

#include <PgServer.h>
#include <SharedPgServer.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <chrono>
#include <optional>
#include <pwd.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace gatehold::testing {
namespace {

using Rows = std::vector<std::string>;

// A libpq connection, as the database layer's engine will hold one.
class Connection {
public:
    // PQconnectdb returns a connection object even when connecting fails, so a failure shows
    // through ok() and error() and not as a null pointer; the destructor finishes it either way.
    explicit Connection(const std::string &uri) : conn_(PQconnectdb(uri.c_str())) {}
    ~Connection() { PQfinish(conn_); }
    // Copies are refused because two copies would each call PQfinish on the same connection when
    // destroyed.
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    bool ok() const { return PQstatus(conn_) == CONNECTION_OK; }
    std::string error() const { return PQerrorMessage(conn_); }

    // The first field of each row `sql` gives; a failure when it fails.
    Rows query(const std::string &sql)
    {
        Rows rows;
        PGresult *result = PQexec(conn_, sql.c_str());
        const ExecStatusType status = PQresultStatus(result);
        // Only a statement that returns rows fills the list; a command such as CREATE or INSERT
        // gives PGRES_COMMAND_OK and an empty list, and any other status is reported. For "SELECT
        // 1" the list is {"1"}.
        if (status == PGRES_TUPLES_OK) {
            // Only column 0 is read, so a query that should be compared as a whole joins its
            // fields into one, as the list query below does with ||.
            for (int row = 0; row < PQntuples(result); ++row)
                rows.emplace_back(PQgetvalue(result, row, 0));
        } else if (status != PGRES_COMMAND_OK) {
            // The failure is recorded but the test goes on, and the caller gets an empty list;
            // both the result's message and the connection's message are shown.
            ADD_FAILURE() << sql << ": " << PQresultErrorMessage(result) << error();
        }
        // The result is freed on every path before the rows are returned.
        PQclear(result);
        return rows;
    }

    // Whether `sql` runs; its failing is not a test failure.
    bool runs(const std::string &sql)
    {
        PGresult *result = PQexec(conn_, sql.c_str());
        const ExecStatusType status = PQresultStatus(result);
        // The status is taken before PQclear frees the result it comes from.
        PQclear(result);
        return status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK;
    }

private:
    PGconn *conn_;
};

// The process id of `pid`'s parent, from /proc.
pid_t parentOf(pid_t pid)
{
    // A process that is gone, or a file that cannot be opened, gives 0. A 0 never matches a real
    // server's pid.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // pid (name) state ppid ...
    const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // The name in parentheses may hold spaces or ')', so the split starts two characters after the
    // last ')'. For "123 (postgres) S 100 ..." the rest is "S 100 ...", and its second field, 100,
    // is the parent.
    return rest.size() > 1 ? pid_t(rest.at(1).toInt()) : 0;
}

// Reading `first` and `second` from one server, the test checks that the two URIs differ, that
// current_database() differs and that each database keeps its own users table.
TEST(PgServerTest, TwoDatabasesEachKeepTheirOwnTables)
{
    // The server comes by reference and is not destroyed here, so each test makes its own
    // databases in it.
    PgServer &server = SharedPgServer();
    const std::string first = server.CreateDatabase();
    const std::string second = server.CreateDatabase();
    EXPECT_NE(first, second);

    Connection a(first);
    Connection b(second);
    // These are ASSERTs because queries on a connection that failed would only pile up more
    // failures.
    ASSERT_TRUE(a.ok()) << first << ": " << a.error();
    ASSERT_TRUE(b.ok()) << second << ": " << b.error();
    EXPECT_EQ(a.query("SELECT 1"), Rows{"1"});
    EXPECT_EQ(b.query("SELECT 1"), Rows{"1"});
    EXPECT_NE(a.query("SELECT current_database()"), b.query("SELECT current_database()"));

    const std::string create = "CREATE TABLE users (name text PRIMARY KEY, access integer)";
    const std::string list = "SELECT name || ':' || access FROM users ORDER BY name";
    // The same CREATE succeeds in both databases only because they are separate; in one database
    // the second CREATE would fail on the existing table.
    a.query(create);
    a.query("INSERT INTO users VALUES ('master', 0), ('amy', 3)");
    b.query(create);
    b.query("INSERT INTO users VALUES ('zed', 10)");
    // ORDER BY name makes the order fixed: "amy:3" sorts before "master:0".
    EXPECT_EQ(a.query(list), (Rows{"amy:3", "master:0"}));
    EXPECT_EQ(b.query(list), Rows{"zed:10"});

    // Written for good: a new connection sees the rows.
    Connection again(first);
    ASSERT_TRUE(again.ok()) << again.error();
    EXPECT_EQ(again.query(list), (Rows{"amy:3", "master:0"}));
}

TEST(PgServerTest, ListensOnItsOwnSocketOnly)
{
    PgServer &server = SharedPgServer();
    // A '/' is appended so that a sibling directory whose name only begins with the server's does
    // not pass.
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(server.SocketFile())));
    EXPECT_TRUE(QString::fromStdString(server.SocketDirectory())
                    .startsWith(QString::fromStdString(server.Directory()) + '/'));

    Connection c(server.Uri("postgres"));
    ASSERT_TRUE(c.ok()) << c.error();
    // An empty listen_addresses means the server listens on no TCP address, so its socket is the
    // only way in.
    EXPECT_EQ(c.query("SHOW listen_addresses"), Rows{""});
    EXPECT_EQ(c.query("SHOW unix_socket_directories"), Rows{server.SocketDirectory()});
    EXPECT_EQ(c.query("SHOW port"), Rows{std::to_string(server.Port())});
    // inet_server_addr() is null when the session came over a Unix socket.
    EXPECT_EQ(c.query("SELECT inet_server_addr() IS NULL"), Rows{"t"}); // a Unix socket
    EXPECT_EQ(c.query("SHOW data_directory"), Rows{server.Directory() + "/data"});
    // These two checks show that the server took the settings it is run with: no fsync and the C
    // collation.
    EXPECT_EQ(c.query("SHOW fsync"), Rows{"off"});
    EXPECT_EQ(c.query("SHOW lc_collate"), Rows{"C"});

    // Pid() is the server's main process, the parent of every session's.
    const Rows backend = c.query("SELECT pg_backend_pid()");
    ASSERT_EQ(backend.size(), 1u);
    // parentOf reads /proc for the session's parent. A process that is already gone gives 0, and
    // that would fail this check.
    EXPECT_EQ(parentOf(pid_t(std::stoi(backend[0]))), server.Pid());

    // Run as root, the server runs as postgres.
    struct stat process {};
    // stat on /proc/<pid> gives, in st_uid, the user the process runs as.
    ASSERT_EQ(::stat(QStringLiteral("/proc/%1").arg(server.Pid()).toLocal8Bit().constData(),
                     &process),
              0);
    if (::geteuid() == 0) {
        const passwd *postgres = ::getpwnam("postgres");
        ASSERT_NE(postgres, nullptr);
        EXPECT_EQ(process.st_uid, postgres->pw_uid);
    } else {
        EXPECT_EQ(process.st_uid, ::geteuid());
    }
}

TEST(PgServerTest, StopsAndLeavesNothingWhenDestroyed)
{
    pid_t pid = 0;
    QString directory;
    QString socket;
    std::string uri;
    // Still open when the server goes: an immediate stop does not wait for it.
    std::optional<Connection> held;
    {
        // The server lives only in this block, so its destructor has run by the checks below.
        PgServer server;
        pid = server.Pid();
        directory = QString::fromStdString(server.Directory());
        socket = QString::fromStdString(server.SocketFile());
        ASSERT_TRUE(PgServer::IsRunning(pid));
        ASSERT_TRUE(QFileInfo::exists(socket));
        uri = server.CreateDatabase();
        held.emplace(uri);
        ASSERT_TRUE(held->ok()) << held->error();
        ASSERT_EQ(held->query("SELECT 1"), Rows{"1"});
    }
    EXPECT_FALSE(PgServer::IsRunning(pid));
    EXPECT_FALSE(QFileInfo::exists(socket));
    EXPECT_FALSE(QFileInfo::exists(directory));
    // runs() is used here because this failure is expected and must not count as a test failure.
    EXPECT_FALSE(held->runs("SELECT 1"));
    Connection after(uri);
    // A fresh connection to the same database is refused as well.
    EXPECT_FALSE(after.ok());
}

TEST(PgServerTest, AKilledOwnersServerIsStoppedByItsWatcher)
{
    QProcess owner;
    // The test expects this program to crash after it prints three lines: its server's pid,
    // directory and socket.
    owner.start(QStringLiteral(PG_KILLED_OWNER), {});
    ASSERT_TRUE(owner.waitForFinished(120000)) << "the owner did not finish";
    EXPECT_EQ(owner.exitStatus(), QProcess::CrashExit);
    const QList<QByteArray> lines = owner.readAllStandardOutput().trimmed().split('\n');
    // If the line count is wrong, the owner's standard error is shown to explain why.
    ASSERT_EQ(lines.size(), 3) << owner.readAllStandardError().toStdString();
    const pid_t pid = pid_t(lines[0].toInt());
    const QString directory = QString::fromLocal8Bit(lines[1]);
    const QString socket = QString::fromLocal8Bit(lines[2]);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(directory.contains(QStringLiteral("gatehold-pg-"))) << directory.toStdString();

    // The watcher works on its own time; a stuck one fails the test after a
    // minute.
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    // This polls every 20 ms until both the process and the directory are gone, or until the
    // minute is up; the EXPECTs below then judge.
    while ((PgServer::IsRunning(pid) || QFileInfo::exists(directory))
           && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(PgServer::IsRunning(pid));
    EXPECT_FALSE(QFileInfo::exists(socket));
    EXPECT_FALSE(QFileInfo::exists(directory));
}

TEST(PgServerTest, SaysWhatIsMissingWithoutPostgres)
{
    const QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    // With an empty directory as the place to find the programs, the constructor is expected to
    // throw a runtime_error. The message must name initdb, pg_ctl, the directory and the package.
    qputenv("GATEHOLD_PG_BINDIR", QFile::encodeName(empty.path()));
    std::string message;
    try {
        PgServer server;
    } catch (const std::runtime_error &e) {
        message = e.what();
    }
    // If the server does start, `message` stays empty and every check below fails.
    qunsetenv("GATEHOLD_PG_BINDIR");
    EXPECT_NE(message.find("PostgreSQL is not installed"), std::string::npos) << message;
    EXPECT_NE(message.find("initdb"), std::string::npos) << message;
    EXPECT_NE(message.find("pg_ctl"), std::string::npos) << message;
    EXPECT_NE(message.find(empty.path().toStdString()), std::string::npos) << message;
    EXPECT_NE(message.find("postgresql package"), std::string::npos) << message;
}

} // namespace
} // namespace gatehold::testing
