// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "LdapDirectory.h"
#include "Daemon.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

#include <unistd.h>

namespace gatehold::testing {

namespace {

using namespace std::chrono_literals;

// The base DN under which every entry lives, and the root DN that slapd.conf names and that modify
// binds as with the password in manager.secret.
const char kSuffix[] = "dc=gatehold,dc=test";
const char kManager[] = "cn=manager,dc=gatehold,dc=test";
const QString kModules = QStringLiteral("/usr/lib/ldap");
const QString kSchemas = QStringLiteral("/etc/ldap/schema");

// Each client or server paired with the package that Missing names for it when it cannot be found.
const std::vector<std::pair<QString, std::string>> kPrograms = {
    {QStringLiteral("slapd"), "slapd"},
    {QStringLiteral("ldapadd"), "ldap-utils"},
    {QStringLiteral("ldapmodify"), "ldap-utils"},
    {QStringLiteral("ldapsearch"), "ldap-utils"},
};

// Resolves a program to a path. An empty result means it was not found, so the error carries the
// whole list of what is missing, not just this one program.
QString program(const std::string &name)
{
    const QString found = FindProgram(QString::fromStdString(name));
    if (found.isEmpty())
        throw std::runtime_error(name + " is not installed: " + LdapDirectory::Missing());
    return found;
}

// Files are made readable by their owner only, since they hold the manager's password or LDIF with
// user passwords. Nothing is appended, so a secret file holds exactly its text, as -y reads it
// whole. A short write or a failed flush throws.
void writeText(const QString &file, const std::string &text)
{
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || f.write(text.data(), qint64(text.size())) != qint64(text.size()) || !f.flush())
        throw std::runtime_error("could not write " + file.toStdString() + ": "
                                 + f.errorString().toStdString());
}

// An LDIF line with its value in base64, which holds any bytes: a password
// with a colon, a leading blank or a letter outside ASCII stays as it is.
std::string ldifLine(const std::string &attribute, const std::string &value)
{
    // For example, the value "a:b" gives "cn:: YTpi" followed by a newline.
    return attribute + ":: " + QByteArray::fromStdString(value).toBase64().toStdString() + "\n";
}

// An attribute value written into a DN (RFC 4514).
std::string escapeDnValue(const std::string &value)
{
    std::string escaped;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '\0') {
            escaped += "\\00";
            continue;
        }
        if (std::string(",+\"\\<>;=").find(c) != std::string::npos
            || (i == 0 && (c == ' ' || c == '#')) || (i + 1 == value.size() && c == ' '))
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

void checkUid(const std::string &uid)
{
    // An empty uid would give the DN "uid=,ou=people,...", so it is refused before any client
    // runs.
    if (uid.empty())
        throw std::invalid_argument("a person in the directory needs a uid");
}

} // namespace

std::string LdapDirectory::Missing()
{
    // Builds a comma-separated list: the missing programs first, then the backend module and any
    // of the three schema files that slapd.conf includes. It is empty only when everything is
    // present.
    std::string missing = MissingPrograms(kPrograms);
    const auto add = [&](const std::string &what) {
        missing += (missing.empty() ? "" : ", ") + what;
    };
    if (!QFileInfo::exists(kModules + QStringLiteral("/back_mdb.so")))
        add((kModules + QStringLiteral("/back_mdb.so (Debian package slapd)")).toStdString());
    for (const QString &schema : {QStringLiteral("core"), QStringLiteral("cosine"),
                                  QStringLiteral("inetorgperson")}) {
        const QString file = kSchemas + QLatin1Char('/') + schema + QStringLiteral(".schema");
        if (!QFileInfo::exists(file))
            add((file + QStringLiteral(" (Debian package slapd)")).toStdString());
    }
    return missing;
}

LdapDirectory::LdapDirectory()
    : dir_(TemporaryTemplate(QStringLiteral("gatehold-ldap"), false))
{
    // Checked first, so that a test sees which packages to install rather than a failure further
    // on.
    if (const std::string missing = Missing(); !missing.empty())
        throw std::runtime_error("OpenLDAP is not installed: " + missing);
    if (!dir_.isValid())
        throw std::runtime_error("could not make a temporary directory for the directory: "
                                 + dir_.errorString().toStdString());
    root_ = dir_.path().toStdString();
    // The mdb database keeps its files here, as the "directory" line of slapd.conf says.
    if (!QDir(dir_.path()).mkdir(QStringLiteral("db")))
        throw std::runtime_error("could not make " + root_ + "/db");
    port_ = FreeLoopbackPort();

    // The manager's password goes to the clients in a file (-y), read whole.
    const std::string managerPassword
        = QString::number(QRandomGenerator::system()->generate64(), 16).toStdString();
    writeText(dir_.filePath(QStringLiteral("manager.secret")), managerPassword);
    const std::string schemas = kSchemas.toStdString();
    // maxsize is mdb's map size in bytes, 16 MiB. The two access rules are checked in order, so
    // userPassword is matched before the catch-all read rule.
    writeText(dir_.filePath(QStringLiteral("slapd.conf")),
              "include " + schemas + "/core.schema\n"
              "include " + schemas + "/cosine.schema\n"
              "include " + schemas + "/inetorgperson.schema\n"
              "modulepath " + kModules.toStdString() + "\n"
              "moduleload back_mdb\n"
              "pidfile " + root_ + "/slapd.pid\n"
              "argsfile " + root_ + "/slapd.args\n"
              "database mdb\n"
              "maxsize 16777216\n"
              "suffix \"" + kSuffix + "\"\n"
              "rootdn \"" + kManager + "\"\n"
              "rootpw " + managerPassword + "\n"
              "directory " + root_ + "/db\n"
              // A password serves to bind and nothing else; the rest is
              // for anyone to search, as an office's directory often is.
              "access to attrs=userPassword by self write by anonymous auth by * none\n"
              "access to * by * read\n");

    // The watcher is started before slapd exists and is given the pid file, which is only written
    // once slapd has started.
    const QString pidFile = dir_.filePath(QStringLiteral("watched.pid"));
    try {
        watcher_ = StartWatcher(root_, KillByPidFile(pidFile.toStdString()));
        slapd_ = std::make_unique<QProcess>();
        slapd_->setProcessEnvironment(environment());
        slapd_->setWorkingDirectory(dir_.path());
        // All of slapd's output goes to slapd.out, and logTail reads that file for error messages.
        slapd_->setStandardInputFile(QProcess::nullDevice());
        slapd_->setProcessChannelMode(QProcess::MergedChannels);
        slapd_->setStandardOutputFile(dir_.filePath(QStringLiteral("slapd.out")));
        // -d keeps it in the foreground, ours to stop; at level 0 it says
        // no more than what stops it.
        slapd_->start(program("slapd"),
                      {QStringLiteral("-h"), QString::fromStdString(Uri()) + QLatin1Char('/'),
                       QStringLiteral("-f"), dir_.filePath(QStringLiteral("slapd.conf")),
                       QStringLiteral("-d"), QStringLiteral("0")});
        if (!slapd_->waitForStarted(10000))
            throw std::runtime_error("slapd did not start: " + slapd_->errorString().toStdString());
        // From here on the watcher can find slapd's process should this program die.
        WritePidFile(pidFile.toStdString(), slapd_->processId());
        // The port answers before the database is open; a search of the
        // root entry answers once the server serves.
        const auto until = std::chrono::steady_clock::now() + 20s;
        // The predicate ends the wait early once slapd has exited.
        if (!WaitForPort(port_, 20s, [this] { return slapd_->state() == QProcess::Running; }))
            throw std::runtime_error("slapd did not answer on " + Uri() + " within 20 s; "
                                     + logTail());
        for (;;) {
            try {
                // An anonymous search of the root DSE, with an empty base and base scope. It is
                // retried every 50 ms until it succeeds, the deadline passes or slapd exits.
                client("ldapsearch", {QStringLiteral("-b"), QString(), QStringLiteral("-s"),
                                      QStringLiteral("base"), QStringLiteral("(objectClass=*)")});
                break;
            } catch (const std::exception &e) {
                if (std::chrono::steady_clock::now() > until
                    || slapd_->state() != QProcess::Running)
                    throw std::runtime_error(std::string("slapd did not serve within 20 s: ")
                                             + e.what() + "\n" + logTail());
            }
            std::this_thread::sleep_for(50ms);
        }

        // The suffix entry and ou=people must exist before AddPerson can put anyone under them.
        // Their values are fixed, so plain "dn:" lines serve here.
        modify("the directory's root entries", "ldapadd",
               "dn: " + std::string(kSuffix) + "\n"
               "objectClass: dcObject\n"
               "objectClass: organization\n"
               "dc: gatehold\n"
               "o: Gatehold\n"
               "\n"
               "dn: " + PeopleDn() + "\n"
               "objectClass: organizationalUnit\n"
               "ou: people\n");
    } catch (...) {
        // A constructor that throws runs no destructor, so slapd is stopped and the directory
        // removed here before rethrowing.
        stop();
        throw;
    }
}

LdapDirectory::~LdapDirectory()
{
    stop();
}

void LdapDirectory::stop()
{
    // clean ends up false if slapd could not be ended even by kill, or if the directory could not
    // be removed. The watcher is told which. SIGTERM gets 10 s before kill.
    bool clean = true;
    if (slapd_) {
        if (slapd_->state() != QProcess::NotRunning) {
            slapd_->terminate();
            if (!slapd_->waitForFinished(10000)) {
                slapd_->kill();
                clean = slapd_->waitForFinished(10000);
            }
        }
        // Resetting slapd_ makes a later call skip the process part.
        slapd_.reset();
    }
    // remove() is evaluated first, so the directory is removed even when clean is already false.
    clean = dir_.remove() && clean;
    ReleaseWatcher(watcher_, clean);
}

std::string LdapDirectory::Uri() const
{
    return "ldap://127.0.0.1:" + std::to_string(port_);
}

long long LdapDirectory::Pid() const
{
    // Returns 0 when there is no process.
    return slapd_ ? slapd_->processId() : 0;
}

std::string LdapDirectory::Suffix() const
{
    return kSuffix;
}

std::string LdapDirectory::PeopleDn() const
{
    return "ou=people," + Suffix();
}

std::string LdapDirectory::PersonDn(const std::string &uid) const
{
    // For example, "o'neil, jr" gives "uid=o'neil\, jr,ou=people,dc=gatehold,dc=test".
    return "uid=" + escapeDnValue(uid) + "," + PeopleDn();
}

// The clients read no ldap.conf or .ldaprc: everything they need is on their
// command line.
QProcessEnvironment LdapDirectory::environment() const
{
    // LDAPNOINIT keeps the OpenLDAP clients from reading any configuration file. LC_ALL=C keeps
    // the programs' messages, which errors quote, in one language.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LDAPNOINIT"), QStringLiteral("1"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    return env;
}

std::string LdapDirectory::client(const std::string &name, const QStringList &args,
                                  const QString &input) const
{
    // Each call uses a simple bind (-x) against this server, a 10 s network timeout and 30 s for
    // the whole run.
    return RunProgram(program(name),
                      QStringList{QStringLiteral("-x"), QStringLiteral("-H"),
                                  QString::fromStdString(Uri()), QStringLiteral("-o"),
                                  QStringLiteral("nettimeout=10")}
                          + args,
                      environment(), input, dir_.path(), 30s);
}

// Feeds `ldif` to `program`, bound as the manager.
void LdapDirectory::modify(const std::string &what, const std::string &name,
                           const std::string &ldif)
{
    // changes_ gives each change its own file, such as change-1.ldif. The file is removed whether
    // or not the client succeeds.
    const QString file = dir_.filePath(QStringLiteral("change-%1.ldif").arg(++changes_));
    writeText(file, ldif);
    try {
        client(name, {QStringLiteral("-D"), QString::fromLatin1(kManager), QStringLiteral("-y"),
                      dir_.filePath(QStringLiteral("manager.secret")), QStringLiteral("-f"),
                      file});
    } catch (const std::exception &e) {
        QFile::remove(file);
        throw std::runtime_error("could not change " + what + " in the directory: " + e.what());
    }
    QFile::remove(file);
}

std::string LdapDirectory::logTail() const
{
    QFile f(dir_.filePath(QStringLiteral("slapd.out")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Returns at most the last 2000 bytes, or the whole file when it is shorter. An unreadable
    // file gives "".
    f.seek(std::max<qint64>(0, f.size() - 2000));
    return "slapd said:\n" + f.readAll().toStdString();
}

void LdapDirectory::AddPerson(const std::string &uid, const std::string &password,
                              const std::string &realName)
{
    checkUid(uid);
    // Trace of "Bart Simpson": the last blank is at 4, so the surname is "Simpson". "Cher" has no
    // blank and is used whole. "Bart " gives "", so sn falls back to the whole name.
    const std::string name = realName.empty() ? uid : realName;
    // inetOrgPerson needs a surname: the last word of the name.
    const std::string surname = name.substr(name.find_last_of(' ') == std::string::npos
                                                ? 0
                                                : name.find_last_of(' ') + 1);
    // Every value goes through ldifLine. With an empty password no userPassword is written, so no
    // password bind can succeed for that person.
    modify("the person " + uid, "ldapadd",
           ldifLine("dn", PersonDn(uid)) + "objectClass: inetOrgPerson\n" + ldifLine("uid", uid)
               + ldifLine("cn", name) + ldifLine("sn", surname.empty() ? name : surname)
               + ldifLine("displayName", name)
               + (password.empty() ? "" : ldifLine("userPassword", password)));
}

void LdapDirectory::SetPassword(const std::string &uid, const std::string &password)
{
    checkUid(uid);
    // A replace with no values deletes the attribute, and the "-" line ends the modification.
    modify("the password of " + uid, "ldapmodify",
           ldifLine("dn", PersonDn(uid)) + "changetype: modify\nreplace: userPassword\n"
               + (password.empty() ? "" : ldifLine("userPassword", password)) + "-\n");
}

void LdapDirectory::RemovePerson(const std::string &uid)
{
    checkUid(uid);
    // A delete removes the entry itself. Deleting a uid that is not there makes the client fail,
    // and modify throws.
    modify("the person " + uid, "ldapmodify",
           ldifLine("dn", PersonDn(uid)) + "changetype: delete\n");
}

} // namespace gatehold::testing
