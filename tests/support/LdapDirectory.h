// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <string>

class QProcess;
class QProcessEnvironment;

namespace gatehold::testing {

// An LDAP directory of its own, for tests of directory passwords: slapd (mdb
// backend, configured by a slapd.conf of its own) on a free 127.0.0.1 port,
// suffix dc=gatehold,dc=test, its people under ou=people as inetOrgPerson
// entries uid=NAME with a userPassword that a simple bind checks. Anyone may
// search it without binding; nobody may read a password. It is filled
// through the real clients (ldapadd, ldapmodify, ldapdelete), bound as the
// directory's manager, and nothing of it is in /etc.
//
// The constructor returns once the server answers; the destructor stops it
// and removes the directory, as a watcher left behind at start does should
// the program die first. Every step has a time limit; failures throw
// std::runtime_error saying what failed and what the program said.
class LdapDirectory {
public:
    LdapDirectory();
    ~LdapDirectory();
    LdapDirectory(const LdapDirectory &) = delete;
    LdapDirectory &operator=(const LdapDirectory &) = delete;

    // As KerberosRealm::Missing: "" or e.g. "slapd (Debian package slapd)".
    static std::string Missing();

    // "ldap://127.0.0.1:PORT"
    std::string Uri() const;
    int Port() const { return port_; }
    // slapd's process.
    long long Pid() const;
    // "dc=gatehold,dc=test"
    std::string Suffix() const;
    // "ou=people,dc=gatehold,dc=test"
    std::string PeopleDn() const;
    // "uid=UID,ou=people,dc=gatehold,dc=test", the value escaped as a DN needs.
    std::string PersonDn(const std::string &uid) const;
    const std::string &Directory() const { return root_; }

    // A person who binds as PersonDn(uid) with `password` (none when ""); his
    // common name is `realName`, or his uid when that is "".
    void AddPerson(const std::string &uid, const std::string &password,
                   const std::string &realName = "");
    // Replaces his password ("": takes it away, so that he cannot bind).
    void SetPassword(const std::string &uid, const std::string &password);
    void RemovePerson(const std::string &uid);

private:
    QProcessEnvironment environment() const;
    std::string client(const std::string &program, const QStringList &args,
                       const QString &input = {}) const;
    void modify(const std::string &what, const std::string &program, const std::string &ldif);
    std::string logTail() const;
    void stop();

    QTemporaryDir dir_;
    std::string root_;
    int port_ = 0;
    std::unique_ptr<QProcess> slapd_;
    int watcher_ = -1;
    int changes_ = 0;
};

} // namespace gatehold::testing
