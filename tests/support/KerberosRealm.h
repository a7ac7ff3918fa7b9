// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <string>

class QProcess;
class QProcessEnvironment;

namespace gatehold::testing {

// A Kerberos realm of its own, GATEHOLD.TEST, for tests of sign-on: a KDC
// (krb5kdc, in the foreground) on a free 127.0.0.1 port, UDP and TCP, its
// database made by kdb5_util, its principals by kadmin.local, everything in a
// temporary directory and nothing in /etc.
//
// The constructor points this process, and every process it starts from then
// on (a PgServer, the gatehold tool, psql), at the realm: KRB5_CONFIG names
// the realm's krb5.conf and KRB5CCNAME a FILE: credentials cache in its
// directory. Build it before a PgServer that must accept GSSAPI, so that the
// server takes these settings. The destructor stops the KDC, removes the
// directory and restores both variables. Should the program die first, a
// watcher left behind at start stops the KDC and removes the directory.
//
// krb5.conf allows one second of clock skew, so that an expired ticket is
// refused at once, and never asks DNS: host names are taken as written.
// Every step has a time limit; failures throw std::runtime_error saying what
// failed and what the program said.
class KerberosRealm {
public:
    KerberosRealm();
    ~KerberosRealm();
    KerberosRealm(const KerberosRealm &) = delete;
    KerberosRealm &operator=(const KerberosRealm &) = delete;

    // "" when every program needed is installed; otherwise what is missing,
    // e.g. "krb5kdc (Debian package krb5-kdc)", for GTEST_SKIP() << ...
    static std::string Missing();

    const std::string &Realm() const { return realm_; }
    const std::string &Directory() const { return root_; }
    // The KDC's port on 127.0.0.1, UDP and TCP.
    int Port() const { return port_; }
    // The KDC's process.
    long long Pid() const;

    // A principal name@REALM with that password.
    void AddPrincipal(const std::string &name, const std::string &password);
    // The service principal service/host@REALM with a random key, exported to
    // a keytab file that the server's system user (postgres, when the tests
    // run as root) can read; returns the file's path. For PostgreSQL:
    // ServiceKeytab("postgres", "localhost"). Asked again, the same file.
    std::string ServiceKeytab(const std::string &service, const std::string &host);
    // Gets a ticket for `name` into the cache named by KRB5CCNAME through the
    // real kinit, which reads the password from a file on its standard input
    // (never from its command line). `lifetime` is kinit's -l ("" for the
    // realm's default), e.g. "3s" for a ticket that expires soon. Throws with
    // kinit's message when it refuses.
    void Kinit(const std::string &name, const std::string &password,
               const std::string &lifetime = "");
    // Destroys the credentials cache (kdestroy): no ticket at all.
    void Kdestroy();
    // The credentials cache's file (KRB5CCNAME without "FILE:").
    std::string CredentialsCache() const;

private:
    QProcessEnvironment environment() const;
    std::string run(const std::string &program, const QStringList &args,
                    const QString &input = {}) const;
    std::string admin(const std::string &query, const QString &input = {}) const;
    QString writeSecret(const std::string &name, const std::string &text) const;
    std::string logTail() const;
    void stop();

    struct Saved {
        const char *name;
        std::optional<QByteArray> value;
    };

    std::string realm_ = "GATEHOLD.TEST";
    QTemporaryDir dir_;
    std::string root_;
    int port_ = 0;
    std::unique_ptr<QProcess> kdc_;
    int watcher_ = -1;
    Saved config_{"KRB5_CONFIG", {}};
    Saved cache_{"KRB5CCNAME", {}};
    bool environmentSet_ = false;
};

} // namespace gatehold::testing
