// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>
#include <sys/types.h>

namespace gatehold::testing {

// A PostgreSQL server of its own for tests: a new cluster in a temporary
// directory, reached through a Unix socket (and over TCP on 127.0.0.1 when
// asked), with durability turned off for speed. When the tests run as root
// the cluster belongs to the `postgres` system user, since PostgreSQL refuses
// to run as root. Every database lets the superuser `postgres` in without a
// password, through the socket; every other role logs in with its password,
// checked by SCRAM-SHA-256, unless lines given before those say otherwise.
//
// The programs are found through pg_config, then under
// /usr/lib/postgresql/<version>/bin (newest first), then in PATH; with
// GATEHOLD_PG_BINDIR set, only in that directory. The constructor returns
// once the server accepts connections, or throws std::runtime_error saying
// what is missing or what went wrong; every step has a time limit, so it
// never hangs. The destructor stops the server and removes the directory.
// Should the program die before that (a crash, a kill at a timeout), a small
// watcher process left behind at start does the same.
struct PgServerOptions {
    // Commits flushed to disk and waited for, as on a real server: for
    // benchmarks that weigh commits.
    bool durable = false;
    int maxConnections = 30;
    // A primary that streams its changes to standbys (StartStandby), each
    // commit acknowledged once a standby has it too.
    bool replicated = false;
    // Also listens on 127.0.0.1 (port Port()), for what a Unix socket cannot
    // carry (GSSAPI).
    bool tcp = false;
    // pg_hba.conf lines placed before the default ones (first match wins),
    // e.g. "host all all 127.0.0.1/32 gss include_realm=1 map=gatehold".
    std::vector<std::string> hbaLines = {};
    // pg_ident.conf lines, e.g. "gatehold /^(.*)@GATEHOLD\\.TEST$ \\1".
    std::vector<std::string> identLines = {};
    // The server's Kerberos keytab (krb_server_keyfile), e.g. a
    // KerberosRealm::ServiceKeytab("postgres", "localhost"); the server must
    // be able to read it. The server takes the Kerberos settings
    // (KRB5_CONFIG) of the environment it is started in.
    std::string keytab = {};
};

class PgServer {
public:
    explicit PgServer(PgServerOptions options = {});
    ~PgServer();
    PgServer(const PgServer &) = delete;
    PgServer &operator=(const PgServer &) = delete;

    // Creates an empty database with a name not used before by this server
    // and returns its URI.
    std::string CreateDatabase();
    // The libpq URI of `database`, e.g.
    // postgresql:///gatehold_1?host=/tmp/gatehold-pg-Ab12Cd/socket&port=40123&user=postgres
    std::string Uri(const std::string &database) const;
    // The same without a user: whoever connects names himself.
    std::string UriWithoutUser(const std::string &database) const;
    // The database that a URI of CreateDatabase's names (its path).
    static std::string DatabaseOf(const std::string &uri);
    // The URI of `database` over TCP, postgresql://localhost:PORT/DATABASE,
    // without a user: the host is named, so that libpq asks Kerberos for the
    // ticket of postgres/localhost. Only for a server started with tcp.
    std::string TcpUri(const std::string &database) const;
    // Replaces the pg_hba.conf lines placed before the default ones and has
    // the server take them; returns once new connections meet them. Throws,
    // keeping the lines in force, when the server finds fault with them.
    void ReloadHba(std::vector<std::string> hbaLines);

    const std::string &Directory() const { return root_; }
    const std::string &SocketDirectory() const { return socketDir_; }
    // The socket file that clients connect to: SocketDirectory()/.s.PGSQL.<port>.
    std::string SocketFile() const;
    int Port() const { return port_; }
    // The server's main process.
    pid_t Pid() const { return pid_; }

    // A standby of this replicated server: a copy made by pg_basebackup,
    // streaming from it, with a socket and a port of its own. From then on
    // this server acknowledges a commit only once the standby has it, so a
    // promoted standby has every acknowledged write.
    std::unique_ptr<PgServer> StartStandby();
    // Stops the server at once, as a crash or a power cut would (no
    // checkpoint, no goodbye to the clients); its files stay until the end.
    void Halt();
    // Stops every process of the server (SIGSTOP) where it stands, as a
    // machine that hangs looks from the network: connections are taken by
    // the system and nothing answers. Thaw lets them go on.
    void Freeze();
    void Thaw();
    // Makes a standby a primary that takes writes, once it says it does.
    void Promote();
    // Runs `sql` as the superuser through psql, in `database`.
    void Psql(const std::string &sql, const std::string &database = "postgres");

    // Whether `pid` names a process that has not ended (a zombie has ended).
    static bool IsRunning(pid_t pid);

private:
    struct StandbyOf {
        const PgServer *primary;
    };
    PgServer(PgServerOptions options, StandbyOf of);
    void prepare();
    void start();
    void startWatcher();
    void writeHba() const;
    void signalAll(int signal);
    void stop();

    PgServerOptions options_;
    const PgServer *primary_ = nullptr; // a standby's
    QTemporaryDir dir_;
    std::string root_;
    std::string socketDir_;
    std::string dataDir_;
    std::string binDir_;
    std::string runuser_; // set when the server runs as postgres
    int port_ = 0;
    pid_t pid_ = 0;
    int watcher_ = -1; // our end of the watcher's pipe
    int databases_ = 0;
};

} // namespace gatehold::testing
