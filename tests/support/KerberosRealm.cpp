// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "KerberosRealm.h"
#include "Daemon.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gatehold::testing {

namespace {

using namespace std::chrono_literals;

// The programs and the Debian packages that bring them.
const std::vector<std::pair<QString, std::string>> kPrograms = {
    {QStringLiteral("krb5kdc"), "krb5-kdc"},
    {QStringLiteral("kdb5_util"), "krb5-kdc"},
    {QStringLiteral("kadmin.local"), "krb5-admin-server"},
    {QStringLiteral("kinit"), "krb5-user"},
    {QStringLiteral("kdestroy"), "krb5-user"},
};

QString program(const std::string &name)
{
    const QString found = FindProgram(QString::fromStdString(name));
    // The message lists every missing program, not only this one.
    if (found.isEmpty())
        throw std::runtime_error(name + " is not installed: " + KerberosRealm::Missing());
    return found;
}

void writeText(const QString &file, const std::string &text, QFileDevice::Permissions mode)
{
    QFile f(file);
    // Permissions are narrowed after the file is opened but before anything is written, so a
    // secret never sits in it under wider ones.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || !f.setPermissions(mode)
        || f.write(text.data(), qint64(text.size())) != qint64(text.size()) || !f.flush())
        throw std::runtime_error("could not write " + file.toStdString() + ": "
                                 + f.errorString().toStdString());
}

// kadmin.local splits its query at blanks and knows no quoting.
void checkName(const std::string &what, const std::string &name)
{
    // For example "alice" passes and "a b" throws, since kadmin.local would read it as two words.
    if (name.empty() || name.find_first_of(" \t\r\n\"'\\") != std::string::npos)
        throw std::invalid_argument(what + " \"" + name
                                    + "\" is empty or holds a blank, a quote or a backslash");
}

void checkPassword(const std::string &password)
{
    // One line, because kadmin.local and kinit read the password as a line from standard input.
    if (password.empty() || password.find_first_of("\r\n") != std::string::npos)
        throw std::invalid_argument("a Kerberos password must be one line, not empty");
}

} // namespace

std::string KerberosRealm::Missing()
{
    // "" when every program in kPrograms is found.
    return MissingPrograms(kPrograms);
}

KerberosRealm::KerberosRealm()
    : dir_(TemporaryTemplate(QStringLiteral("gatehold-krb5"), ::geteuid() == 0))
{
    // Checked before anything is made, so a missing program leaves nothing behind.
    if (const std::string missing = Missing(); !missing.empty())
        throw std::runtime_error("Kerberos is not installed: " + missing);
    if (!dir_.isValid())
        throw std::runtime_error("could not make a temporary directory for the realm: "
                                 + dir_.errorString().toStdString());
    root_ = dir_.path().toStdString();
    const QString root = dir_.path();
    // The database server reads krb5.conf and its keytab from here, as
    // another user: it may pass through and read those, list nothing.
    if (::chmod(root_.c_str(), 0711) != 0)
        throw std::runtime_error("could not open " + root_ + " to the server: "
                                 + std::strerror(errno));
    // The KDC listens on both UDP (kdc_listen) and TCP (kdc_tcp_listen) at the same address, so
    // the port must be free for both.
    port_ = FreeLoopbackPort(true);
    const std::string port = std::to_string(port_);
    const std::string listen = "127.0.0.1:" + port;

    // Readable by everyone, because the server reads it as another user. DNS lookups are off, so
    // only this file decides where the realm's KDC is; clockskew is one second.
    writeText(root + QStringLiteral("/krb5.conf"),
              "[libdefaults]\n"
              " default_realm = " + realm_ + "\n"
              " dns_lookup_kdc = false\n"
              " dns_lookup_realm = false\n"
              " rdns = false\n"
              " dns_canonicalize_hostname = false\n"
              " clockskew = 1\n"
              "[realms]\n"
              " " + realm_ + " = {\n"
              "  kdc = " + listen + "\n"
              " }\n",
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                  | QFileDevice::ReadOther);
    // Owner-only: only the KDC and kadmin.local, run as this user, read the database paths and
    // logs.
    writeText(root + QStringLiteral("/kdc.conf"),
              "[kdcdefaults]\n"
              " kdc_listen = " + listen + "\n"
              " kdc_tcp_listen = " + listen + "\n"
              "[realms]\n"
              " " + realm_ + " = {\n"
              "  database_name = " + root_ + "/principal\n"
              "  key_stash_file = " + root_ + "/stash\n"
              "  acl_file = " + root_ + "/kadm5.acl\n"
              "  kdc_listen = " + listen + "\n"
              "  kdc_tcp_listen = " + listen + "\n"
              " }\n"
              "[logging]\n"
              " kdc = FILE:" + root_ + "/kdc.log\n"
              " admin_server = FILE:" + root_ + "/kadmin.log\n"
              " default = FILE:" + root_ + "/kdc.log\n",
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // An empty ACL file.
    writeText(root + QStringLiteral("/kadm5.acl"), "",
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // This process and what it starts from now on use the realm.
    for (Saved *saved : {&config_, &cache_}) {
        // The original values are saved so that stop() can restore them, or unset those that were
        // unset.
        if (qEnvironmentVariableIsSet(saved->name))
            saved->value = qgetenv(saved->name);
    }
    qputenv(config_.name, QFile::encodeName(root + QStringLiteral("/krb5.conf")));
    qputenv(cache_.name, "FILE:" + QFile::encodeName(QString::fromStdString(CredentialsCache())));
    // Set only after both variables are written; it tells stop() to restore them.
    environmentSet_ = true;

    // The KDC's own pid file comes when it is ready; the watcher needs one
    // from the start.
    const QString pidFile = root + QStringLiteral("/watched.pid");
    // A constructor that throws runs no destructor, so stop() is called here to end the KDC,
    // restore the environment and remove the directory before the exception goes on.
    try {
        // Should this process die, the watcher stops the KDC that the pid
        // file names.
        watcher_ = StartWatcher(root_, KillByPidFile(pidFile.toStdString()));
        // The KDC takes the master key from the stash file; -P is the only
        // way to give its password without a terminal, and here it guards
        // nothing.
        const QString masterPassword
            = QString::number(QRandomGenerator::system()->generate64(), 16);
        run("kdb5_util", {QStringLiteral("create"), QStringLiteral("-s"), QStringLiteral("-r"),
                          QString::fromStdString(realm_), QStringLiteral("-P"), masterPassword});

        kdc_ = std::make_unique<QProcess>();
        // The environment points krb5kdc at this directory's kdc.conf through KRB5_KDC_PROFILE.
        kdc_->setProcessEnvironment(environment());
        kdc_->setWorkingDirectory(root);
        kdc_->setStandardInputFile(QProcess::nullDevice());
        kdc_->setProcessChannelMode(QProcess::MergedChannels);
        // Merged output goes to kdc.out, which logTail() reads.
        kdc_->setStandardOutputFile(root + QStringLiteral("/kdc.out"));
        // -n keeps the KDC in the foreground, so the QProcess stays its process and can see it
        // end.
        kdc_->start(program("krb5kdc"), {QStringLiteral("-n"), QStringLiteral("-P"),
                                         root + QStringLiteral("/kdc.pid"), QStringLiteral("-r"),
                                         QString::fromStdString(realm_)});
        if (!kdc_->waitForStarted(10000))
            throw std::runtime_error("krb5kdc did not start: " + kdc_->errorString().toStdString());
        // Written as soon as the KDC has started, so the watcher can stop it from then on.
        WritePidFile(pidFile.toStdString(), kdc_->processId());
        // The wait ends early if krb5kdc exits, e.g. on a bad configuration.
        if (!WaitForPort(port_, 20s, [this] { return kdc_->state() == QProcess::Running; }))
            throw std::runtime_error("krb5kdc did not answer on " + listen
                                     + " within 20 s; " + logTail());
    } catch (...) {
        stop();
        throw;
    }
}

KerberosRealm::~KerberosRealm()
{
    stop();
}

void KerberosRealm::stop()
{
    // Stays true only if the KDC ended and the directory was removed. Otherwise the watcher is
    // released without its newline, so it runs its kill and removal now.
    bool clean = true;
    if (kdc_) {
        if (kdc_->state() != QProcess::NotRunning) {
            kdc_->terminate();
            // Ten seconds after SIGTERM, then SIGKILL and ten more.
            if (!kdc_->waitForFinished(10000)) {
                kdc_->kill();
                clean = kdc_->waitForFinished(10000);
            }
        }
        kdc_.reset();
    }
    if (environmentSet_) {
        // Restored in the process environment only; a copy made by environment() earlier keeps
        // what it had.
        for (const Saved *saved : {&config_, &cache_}) {
            if (saved->value)
                qputenv(saved->name, *saved->value);
            else
                qunsetenv(saved->name);
        }
        environmentSet_ = false;
    }
    // remove() comes first in the &&, so it runs even when the KDC did not end cleanly.
    clean = dir_.remove() && clean;
    ReleaseWatcher(watcher_, clean);
}

QProcessEnvironment KerberosRealm::environment() const
{
    // Names every path explicitly, so it does not depend on the qputenv calls in the constructor.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KRB5_CONFIG"), dir_.filePath(QStringLiteral("krb5.conf")));
    env.insert(QStringLiteral("KRB5_KDC_PROFILE"), dir_.filePath(QStringLiteral("kdc.conf")));
    env.insert(QStringLiteral("KRB5CCNAME"),
               QStringLiteral("FILE:") + QString::fromStdString(CredentialsCache()));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    return env;
}

std::string KerberosRealm::run(const std::string &name, const QStringList &args,
                               const QString &input) const
{
    // Each program runs in the realm's directory, with 30 s to finish.
    return RunProgram(program(name), args, environment(), input, dir_.path(), 30s);
}

// kadmin.local says that a query failed, yet ends with 0: what it printed
// tells.
std::string KerberosRealm::admin(const std::string &query, const QString &input) const
{
    // -q runs a single query; the caller checks the text it returns.
    return run("kadmin.local", {QStringLiteral("-r"), QString::fromStdString(realm_),
                                QStringLiteral("-q"), QString::fromStdString(query)},
               input);
}

QString KerberosRealm::writeSecret(const std::string &name, const std::string &text) const
{
    // E.g. "principal" gives "<root>/principal.secret", readable only by its owner.
    const QString file = dir_.filePath(QString::fromStdString(name) + QStringLiteral(".secret"));
    writeText(file, text, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return file;
}

std::string KerberosRealm::logTail() const
{
    std::string said;
    // Up to the last 2000 bytes of each file; e.g. a file of 5000 bytes is read from byte 3000.
    // Files that cannot be opened are skipped.
    for (const QString &name : {QStringLiteral("kdc.out"), QStringLiteral("kdc.log")}) {
        QFile f(dir_.filePath(name));
        if (f.open(QIODevice::ReadOnly)) {
            f.seek(std::max<qint64>(0, f.size() - 2000));
            said += name.toStdString() + " ends with:\n" + f.readAll().toStdString() + "\n";
        }
    }
    return said;
}

void KerberosRealm::AddPrincipal(const std::string &name, const std::string &password)
{
    checkName("the principal", name);
    checkPassword(password);
    // Asked for the password twice, kadmin.local reads it from its standard
    // input, so that it never shows in a process list.
    const QString secret = writeSecret("principal", password + "\n" + password + "\n");
    std::string said;
    try {
        said = admin("addprinc " + name, secret);
    } catch (...) {
        // The file holding the password is removed both when admin() throws and when it returns.
        QFile::remove(secret);
        throw;
    }
    QFile::remove(secret);
    // Success is judged by kadmin.local's own message, since its exit code does not tell.
    if (said.find("\" created.") == std::string::npos)
        throw std::runtime_error("kadmin.local could not add the principal " + name + ": " + said);
}

std::string KerberosRealm::ServiceKeytab(const std::string &service, const std::string &host)
{
    checkName("the service", service);
    checkName("the host", host);
    // The principal is built as service/host, e.g. "postgres" and "localhost" give
    // "postgres/localhost" in "<root>/postgres-localhost.keytab".
    if (service.find_first_of("/@") != std::string::npos
        || host.find_first_of("/@") != std::string::npos)
        throw std::invalid_argument("the service and the host are names without / or @: \""
                                    + service + "\", \"" + host + "\"");
    const std::string principal = service + "/" + host;
    const std::string keytab = root_ + "/" + service + "-" + host + ".keytab";
    // An existing keytab is returned as it is, so asking again adds no principal a second time.
    if (QFileInfo::exists(QString::fromStdString(keytab)))
        return keytab;

    std::string said = admin("addprinc -randkey " + principal);
    if (said.find("\" created.") == std::string::npos)
        throw std::runtime_error("kadmin.local could not add the principal " + principal + ": "
                                 + said);
    said = admin("ktadd -k " + keytab + " " + principal);
    // Both the message and the file itself must be there.
    if (said.find("added to keytab") == std::string::npos
        || !QFileInfo::exists(QString::fromStdString(keytab)))
        throw std::runtime_error("kadmin.local could not write " + principal + "'s key to "
                                 + keytab + ": " + said);
    // The server runs as postgres when the tests run as root.
    if (::geteuid() == 0) {
        const passwd *user = ::getpwnam("postgres");
        // With no postgres user, the keytab keeps its owner.
        if (user && ::chown(keytab.c_str(), user->pw_uid, user->pw_gid) != 0)
            throw std::runtime_error("could not give " + keytab + " to postgres: "
                                     + std::strerror(errno));
    }
    return keytab;
}

void KerberosRealm::Kinit(const std::string &name, const std::string &password,
                          const std::string &lifetime)
{
    if (name.empty())
        throw std::invalid_argument("Kinit: no principal named");
    // Unlike AddPrincipal, an empty password is passed on to kinit.
    if (password.find_first_of("\r\n") != std::string::npos)
        throw std::invalid_argument("a Kerberos password must be one line");
    QStringList args;
    // The lifetime, when given, goes to kinit's -l as it is.
    if (!lifetime.empty())
        args << QStringLiteral("-l") << QString::fromStdString(lifetime);
    args << QString::fromStdString(name);
    // kinit reads the password from its standard input when that is no
    // terminal.
    const QString secret = writeSecret("kinit", password + "\n");
    try {
        run("kinit", args, secret);
    } catch (const std::exception &e) {
        QFile::remove(secret);
        // The original message is kept after the principal's name.
        throw std::runtime_error(std::string("no ticket for ") + name + ": " + e.what());
    }
    QFile::remove(secret);
}

void KerberosRealm::Kdestroy()
{
    const std::string said = run("kdestroy", {});
    // The cache must be gone afterwards, whatever kdestroy said.
    if (QFileInfo::exists(QString::fromStdString(CredentialsCache())))
        throw std::runtime_error("kdestroy left " + CredentialsCache() + ": " + said);
}

long long KerberosRealm::Pid() const
{
    // 0 when no KDC process object exists.
    return kdc_ ? kdc_->processId() : 0;
}

std::string KerberosRealm::CredentialsCache() const
{
    // Inside the realm's directory, so it is removed along with the directory.
    return root_ + "/ccache";
}

} // namespace gatehold::testing
