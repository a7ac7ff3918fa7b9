// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "GateholdSession.h"

#include <gatehold/AuditTrail.h>
#include <gatehold/Authenticator.h>
#include <gatehold/DBErrors.h>
#include <gatehold/Database.h>
#include <gatehold/Gateholdres.h>
#include <gatehold/PasswordCipher.h>
#include <gatehold/PasswordPolicy.h>
#include <gatehold/ServerSecured.h>
#include <gatehold/SessionPassword.h>
#include <gatehold/Strings.h>
#include <gatehold/Table.h>
#include <gatehold/TableFeatures.h>
#include <gatehold/TableFile.h>
#include <gatehold/UsersAudit.h>
#include <gatehold/UsersTable.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <exception>
#include <functional>

namespace gatehold {

namespace {

void EndSharedDataThread();

// The one thread on which the sessions use the database layer, which is
// used from one thread only: started with the first session, ended with the
// application object, while the libraries the sessions used (libpq, OpenSSL)
// are still whole; a session of an application made after that starts it
// again.
class DataThread {
public:
    DataThread()
    {
        thread_.setObjectName(QStringLiteral("gatehold-data"));
        // Whatever the sessions left there (a program that ends without
        // destroying them, or a deletion still queued when the loop stops)
        // goes with the thread, on the thread: finished() is emitted there.
        QObject::connect(
            &thread_, &QThread::finished, &thread_,
            [this] {
                delete root_;
                root_ = nullptr;
            },
            Qt::DirectConnection);
    }
    ~DataThread() { end(); }

    // Moves `object` to the thread, where it lives until it is deleted or
    // the thread ends.
    void adopt(QObject *object)
    {
        if (!root_)
            start();
        object->moveToThread(&thread_);
        QMetaObject::invokeMethod(
            root_, [object, root = root_] { object->setParent(root); }, Qt::QueuedConnection);
    }

    void end()
    {
        thread_.quit();
        thread_.wait();
    }

private:
    void start()
    {
        root_ = new QObject;
        root_->moveToThread(&thread_);
        thread_.start();
        // Called as the application object goes; each one calls those it
        // was given once.
        qAddPostRoutine(EndSharedDataThread);
    }

    QThread thread_;
    QObject *root_ = nullptr;
};

DataThread &SharedDataThread()
{
    static DataThread shared;
    return shared;
}

void EndSharedDataThread()
{
    SharedDataThread().end();
}

std::string Plain(const QString &text)
{
    return text.toStdString();
}

// What a person reads of what the table raised: what it means in his
// language, with the engine's own words after it.
QString Readable(const std::exception &e)
{
    if (const auto *own = dynamic_cast<const Exception *>(&e))
        if (const int text = own->TextId())
            return QString::fromStdString(LoadStr(text) + ": " + e.what());
    return QString::fromStdString(e.what());
}

std::atomic<int> lastConnection{0};

// A login's outcome, carried back to the session's thread.
struct LoginResult {
    bool success = false;
    // The password is right but was given by someone else: the person must
    // choose his own before the login holds.
    bool temporary = false;
    // Past the table's maximum age: replaced as a temporary one is.
    bool expired = false;
    // Days left before it expires, within the warning period; -1 otherwise.
    int daysLeft = -1;
    QString error;
    TUserRow user;
};

// A password change's outcome; `access` is the level the server gives back
// once a temporary password is replaced, or -1.
struct ChangeResult {
    QString error;
    int access = -1;
};

// What a session holds on the data thread: its connection, its table and
// its table password in the session. Made, used and destroyed there only.
class GateholdSessionBackend : public QObject {
    Q_OBJECT

public:
    GateholdSessionBackend()
        : databaseName_("GateholdSession" + std::to_string(++lastConnection))
    {
    }
    ~GateholdSessionBackend() override { unbind(); }

    // Binds to the table (reconnecting when the choice changed), opens it
    // where its programs check passwords, and tries the person's login.
    LoginResult login(const std::string &dir, const std::string &name,
                      const std::string &tablePassword, const std::string &userName,
                      const std::string &password)
    {
        LoginResult result;
        bool opened = false;
        try {
            bind(dir, name, tablePassword);
            open();
            opened = true;
            const TLoginAttempt attempt = TAuthenticator(*table_).Attempt(userName, password);
            switch (attempt.Outcome) {
            case TLoginOutcome::LoggedIn:
                result.user = attempt.User;
                if (const TUsersTable users(*table_); users.FindUser(userName)) {
                    const TPasswordExpiry expiry = users.PasswordExpiry();
                    result.expired = expiry.Expired;
                    result.daysLeft = expiry.DaysLeft;
                }
                result.temporary = result.expired || isTemporary(userName, attempt.User.Access);
                if (result.temporary)
                    result.error = QString::fromStdString(
                        LoadStr(result.expired ? SPasswordExpired : SPasswordIsTemporary));
                result.success = !result.temporary;
                break;
            case TLoginOutcome::LockedOut:
                result.error = QString::fromStdString(
                    FmtStr(LoadStr(SUserLockedOut), {std::to_string(attempt.MinutesLeft)}));
                break;
            case TLoginOutcome::InvalidUserName:
                result.error = QString::fromStdString(LoadStr(SInvalidUserName));
                break;
            case TLoginOutcome::InvalidPassword:
                result.error = QString::fromStdString(LoadStr(SInvalidPassword));
                break;
            }
        } catch (const std::exception &e) {
            result.error = Readable(e);
            // Where the table could not open, which and where (a server's
            // URI without the password it may hold).
            if (!opened)
                result.error = QString::fromStdString(FmtStr(
                                   LoadStr(SCannotOpenTable), {name, LocationDisplayName(dir)}))
                               + "\n" + result.error;
        }
        return result;
    }

    // Binds to the table and signs the person on with his Kerberos ticket.
    LoginResult signOn(const std::string &dir, const std::string &name,
                       const std::string &tablePassword)
    {
        LoginResult result;
        try {
            bind(dir, name, tablePassword);
            open();
            std::string why;
            const TLoginAttempt attempt = TAuthenticator(*table_).SignOn(&why);
            result.success = attempt.Outcome == TLoginOutcome::LoggedIn;
            if (result.success)
                result.user = attempt.User;
            else
                result.error = QString::fromStdString(FmtStr(LoadStr(SSignOnRefused), {why}));
        } catch (const std::exception &e) {
            result.error = QString::fromStdString(FmtStr(LoadStr(SSignOnRefused), {e.what()}));
        }
        return result;
    }

    // The own change of `userName`'s password, as TGatehold makes it: under
    // the table's policy, and ending a temporary password's mark.
    ChangeResult changePassword(const std::string &userName, const std::string &realName,
                                const std::string &oldPassword, const std::string &newPassword)
    {
        const auto refused = [](const std::string &why) {
            return ChangeResult{QString::fromStdString(why)};
        };
        try {
            if (!table_)
                return refused(LoadStr(SPasswordNotChanged));
            const TUsersTable users(*table_);
            const TPasswordPolicy policy = users.PasswordPolicy();
            if (const TPasswordProblem problem =
                    CheckPassword(policy, newPassword, userName, realName);
                problem != TPasswordProblem::None)
                return refused(PasswordProblemText(problem, policy));
            // Where passwords expire, the same one again would only start
            // its age anew.
            if (policy.MaxAgeDays > 0 && newPassword == oldPassword)
                return refused(LoadStr(SPasswordSameAsCurrent));
            if (TAuthenticator::ServerChecks(*table_)) {
                // One the directory keeps is changed there.
                table_->First();
                if (users.FindUser(userName) && users.PasswordIsDirectorys())
                    return refused(LoadStr(SPasswordIsDirectorys));
                ChangeOwnServerPassword(database_->Directory(), table_->TableName(), userName,
                                        oldPassword, newPassword);
                // His own password gives him back a level withheld meanwhile.
                table_->Refresh();
                table_->First();
                if (users.FindUser(userName))
                    return {{}, users.CurrentUser().Access};
                return {};
            }
            table_->First();
            if (!users.FindUser(userName))
                return refused(LoadStr(SPasswordNotChanged));
            try {
                table_->Transaction([&] {
                    table_->Edit();
                    users.WritePassword(newPassword);
                    {
                        const TUsersAudit audit(*table_, AuditEvent::OwnPasswordChanged);
                        table_->Post();
                    }
                    users.SetPasswordTemporary(false);
                    users.RecordPasswordSet();
                });
            } catch (...) {
                if (table_->State() == dsEdit || table_->State() == dsInsert)
                    table_->Cancel();
                throw;
            }
            return {};
        } catch (const std::exception &e) {
            return {QString::fromStdString(LoadStr(SPasswordNotChanged)) + "\n" + Readable(e)};
        }
    }

    void unbind() noexcept
    {
        try {
            delete table_;
            table_ = nullptr;
            if (database_) {
                database_->SetConnected(false);
                database_->SetDatabaseName("");
            }
            delete database_;
            database_ = nullptr;
        } catch (const std::exception &) {
            // Going away reports nothing.
        }
        password_.Clear();
        bound_.clear();
    }

    using Reply = std::function<void(GateholdSession *)>;

signals:
    // Runs `reply` on the session's thread, unless the session is gone.
    void replied(const GateholdSessionBackend::Reply &reply);

private:
    // A server holds a person with a temporary password at the weakest level
    // until his own change, so a stronger one needs no question to it.
    bool isTemporary(const std::string &userName, int access)
    {
        if (TAuthenticator::ServerChecks(*table_) && access != kNoAccess)
            return false;
        const TUsersTable users(*table_);
        return users.FindUser(userName) && users.PasswordIsTemporary();
    }

    void bind(const std::string &dir, const std::string &name, const std::string &tablePassword)
    {
        const std::string choice = dir + '\n' + name + '\n' + tablePassword;
        if (table_ && choice == bound_)
            return;
        unbind();
        if (name.empty())
            throw EDatabaseError(FmtStr(LoadStr(SMissingTableName), {"Session"}));
        if (dir.empty())
            throw EDatabaseError(FmtStr(LoadStr(SMissingTableDir), {"Session"}));
        if (!tablePassword.empty())
            password_.Set(EncipherPassword(tablePassword));
        database_ = new TDatabase();
        database_->SetDriverName("STANDARD");
        database_->SetDatabaseName(databaseName_);
        database_->Params().Add("PATH=" + dir);
        database_->SetConnected(true);
        table_ = new TTable();
        table_->SetDatabaseName(databaseName_);
        table_->SetTableName(name);
        table_->SetIndexFieldNames(UsersIndex::ByUserName);
        table_->SetFieldDefs(UsersTableDef().Fields);
        bound_ = choice;
    }

    // Where the table's programs check passwords it opens now; where its
    // server checks each person, at each attempt, as the person.
    void open()
    {
        if (table_->Active())
            return;
        try {
            table_->Open();
        } catch (const EDBEngineError &e) {
            if (e.ErrorCode() == TDBErrorCode::LoginRefused
                && table_->HasFeature(TTableFeature::PersonalLogins))
                return;
            throw;
        }
    }

    std::string databaseName_;
    std::string bound_;
    TSessionPassword password_;
    TDatabase *database_ = nullptr;
    TTable *table_ = nullptr;
};

} // namespace

struct GateholdSession::Private {
    QString tableDir;
    QString tableName;
    QString tablePassword;
    bool busy = false;
    bool loggedIn = false;
    QString userName;
    QString realName;
    int userId = 0;
    int accessLevel = kNoAccess;
    std::string password; // plain: the own change checks the old one against it
    bool signedOn = false; // with his ticket: no password of his is known here
    // Who logged in with a temporary password, until he replaces it.
    bool passwordChangeRequired = false;
    bool pendingExpired = false; // rather than temporary
    int passwordExpiresInDays = -1;
    QString pendingName;
    TUserRow pending;
    std::string pendingPassword;
    QString errorString;
    // Lives on the data thread; deleted there.
    // Null once the data thread has ended and taken it.
    QPointer<GateholdSessionBackend> backend;
};

GateholdSession::GateholdSession(QObject *parent)
    : QObject(parent), d(std::make_unique<Private>())
{
    d->backend = new GateholdSessionBackend();
    SharedDataThread().adopt(d->backend);
    connect(d->backend, &GateholdSessionBackend::replied, this,
            [this](const GateholdSessionBackend::Reply &reply) { reply(this); },
            Qt::QueuedConnection);
}

GateholdSession::~GateholdSession()
{
    // Whatever is queued for it runs first; a reply to this object is
    // dropped with it.
    if (d->backend)
        d->backend->deleteLater();
    std::fill(d->password.begin(), d->password.end(), '\0');
    std::fill(d->pendingPassword.begin(), d->pendingPassword.end(), '\0');
}

QString GateholdSession::tableDir() const { return d->tableDir; }
QString GateholdSession::tableName() const { return d->tableName; }
QString GateholdSession::tablePassword() const { return d->tablePassword; }
bool GateholdSession::busy() const noexcept { return d->busy; }
bool GateholdSession::loggedIn() const noexcept { return d->loggedIn; }
bool GateholdSession::passwordChangeRequired() const noexcept
{
    return d->passwordChangeRequired;
}
int GateholdSession::passwordExpiresInDays() const noexcept
{
    return d->passwordExpiresInDays;
}
QString GateholdSession::userName() const { return d->userName; }
QString GateholdSession::realName() const { return d->realName; }
int GateholdSession::userId() const noexcept { return d->userId; }
int GateholdSession::accessLevel() const noexcept { return d->accessLevel; }
QString GateholdSession::errorString() const { return d->errorString; }

void GateholdSession::setTableDir(const QString &value)
{
    if (value == d->tableDir)
        return;
    d->tableDir = value;
    emit tableDirChanged();
}

void GateholdSession::setTableName(const QString &value)
{
    if (value == d->tableName)
        return;
    d->tableName = value;
    emit tableNameChanged();
}

void GateholdSession::setTablePassword(const QString &value)
{
    if (value == d->tablePassword)
        return;
    d->tablePassword = value;
    emit tablePasswordChanged();
}

QVariantMap GateholdSession::texts()
{
    // The dialogs' captions, without their keyboard marks.
    const auto text = [](int id) {
        return QString::fromStdString(LoadStr(id)).remove(QLatin1Char('&')).trimmed();
    };
    return {
        {QStringLiteral("caption"), text(SLoginCaption)},
        {QStringLiteral("userName"), text(SLoginUserName)},
        {QStringLiteral("password"), text(SLoginPassword)},
        {QStringLiteral("ok"), text(SLoginOk)},
        {QStringLiteral("cancel"), text(SLoginCancel)},
        {QStringLiteral("oldPassword"), text(SChngPwdOldPassword)},
        {QStringLiteral("newPassword"), text(SChngPwdNewPassword)},
        {QStringLiteral("passwordAgain"), text(SChngPwdPasswordAgain)},
        {QStringLiteral("passwordsDiffer"), text(SPasswordsDiffer)},
        {QStringLiteral("changePassword"), text(SChangePasswordCaption)},
        {QStringLiteral("passwordExpiresSoon"),
         QString::fromStdString(LoadStr(SPasswordExpiresSoon)).replace(QLatin1String("%s"),
                                                                      QLatin1String("%1"))},
        {QStringLiteral("changeNow"), text(SPasswordChangeNow)},
        {QStringLiteral("later"), text(SPasswordChangeLater)},
    };
}

bool GateholdSession::start()
{
    // Without a backend, the data thread has ended with the application.
    if (d->busy || !d->backend)
        return false;
    d->busy = true;
    emit busyChanged();
    return true;
}

void GateholdSession::holdLogin(const TUserRow &user, const QString &name,
                                const std::string &password, bool signedOn)
{
    d->loggedIn = true;
    d->signedOn = signedOn;
    d->userName = name;
    d->realName = QString::fromStdString(user.RealName);
    d->userId = user.UserId;
    d->accessLevel = user.Access;
    std::fill(d->password.begin(), d->password.end(), '\0');
    d->password = password;
}

void GateholdSession::endLogin(bool success, const QString &error)
{
    finish(error);
    if (success)
        emit currentUserChanged();
    emit loginFinished(success, error);
}

bool GateholdSession::login(const QString &userName, const QString &password)
{
    if (!start())
        return false;
    GateholdSessionBackend *backend = d->backend;
    QMetaObject::invokeMethod(
        backend,
        [backend, dir = Plain(d->tableDir), name = Plain(d->tableName),
         tablePassword = Plain(d->tablePassword), user = Plain(userName),
         typed = Plain(password)]() mutable {
            const LoginResult result = backend->login(dir, name, tablePassword, user, typed);
            std::fill(tablePassword.begin(), tablePassword.end(), '\0');
            emit backend->replied([result, user, typed](GateholdSession *session) mutable {
                session->d->busy = false;
                if (result.success)
                    session->holdLogin(result.user, QString::fromStdString(user), typed, false);
                session->setPending(result.temporary ? &result.user : nullptr,
                                    QString::fromStdString(user), typed);
                session->d->pendingExpired = result.expired;
                session->setPasswordExpiresInDays(result.success ? result.daysLeft : -1);
                std::fill(typed.begin(), typed.end(), '\0');
                session->endLogin(result.success, result.error);
            });
            std::fill(typed.begin(), typed.end(), '\0');
        },
        Qt::QueuedConnection);
    return true;
}

bool GateholdSession::signOn()
{
    if (!start())
        return false;
    GateholdSessionBackend *backend = d->backend;
    QMetaObject::invokeMethod(
        backend,
        [backend, dir = Plain(d->tableDir), name = Plain(d->tableName),
         tablePassword = Plain(d->tablePassword)]() mutable {
            const LoginResult result = backend->signOn(dir, name, tablePassword);
            std::fill(tablePassword.begin(), tablePassword.end(), '\0');
            emit backend->replied([result](GateholdSession *session) {
                if (result.success) {
                    session->setPending(nullptr, {}, {});
                    session->setPasswordExpiresInDays(-1);
                    session->holdLogin(result.user, QString::fromStdString(result.user.UserName),
                                       {}, true);
                }
                session->endLogin(result.success, result.error);
            });
        },
        Qt::QueuedConnection);
    return true;
}

void GateholdSession::finish(const QString &error)
{
    d->busy = false;
    const bool errorChanged = d->errorString != error;
    d->errorString = error;
    emit busyChanged();
    if (errorChanged)
        emit errorStringChanged();
}

void GateholdSession::setPending(const TUserRow *user, const QString &name,
                                 const std::string &password)
{
    const bool was = d->passwordChangeRequired;
    std::fill(d->pendingPassword.begin(), d->pendingPassword.end(), '\0');
    d->pendingPassword.clear();
    d->pendingName.clear();
    d->pending = {};
    d->passwordChangeRequired = user != nullptr;
    if (user) {
        d->pending = *user;
        d->pendingName = name;
        d->pendingPassword = password;
    }
    if (was != d->passwordChangeRequired)
        emit passwordChangeRequiredChanged();
}

void GateholdSession::setPasswordExpiresInDays(int days)
{
    if (days == d->passwordExpiresInDays)
        return;
    d->passwordExpiresInDays = days;
    emit passwordExpiresInDaysChanged();
}

void GateholdSession::logout()
{
    setPending(nullptr, {}, {});
    setPasswordExpiresInDays(-1);
    if (!d->loggedIn)
        return;
    std::fill(d->password.begin(), d->password.end(), '\0');
    d->password.clear();
    d->loggedIn = false;
    d->signedOn = false;
    d->userName.clear();
    d->realName.clear();
    d->userId = 0;
    d->accessLevel = kNoAccess;
    emit currentUserChanged();
}

bool GateholdSession::accessLevelOK(int level) const
{
    return d->loggedIn && d->accessLevel <= level;
}

bool GateholdSession::changePassword(const QString &oldPassword, const QString &newPassword)
{
    if (d->busy || !d->backend || (!d->loggedIn && !d->passwordChangeRequired))
        return false;
    d->busy = true;
    emit busyChanged();
    // A temporary password's replacement completes the login it held back.
    const bool completing = d->passwordChangeRequired;
    GateholdSessionBackend *backend = d->backend;
    const auto finished = [completing](GateholdSession *session, const ChangeResult &result,
                                       std::string fresh) {
        const bool changed = result.error.isEmpty();
        bool userChanged = false;
        if (changed && completing) {
            const TUserRow &user = session->d->pending;
            session->d->loggedIn = true;
            session->d->userName = session->d->pendingName;
            session->d->realName = QString::fromStdString(user.RealName);
            session->d->userId = user.UserId;
            session->d->accessLevel = user.Access;
            session->setPending(nullptr, {}, {});
            userChanged = true;
        }
        if (changed) {
            session->setPasswordExpiresInDays(-1); // a new password, a new age
            std::fill(session->d->password.begin(), session->d->password.end(), '\0');
            session->d->password = fresh;
            if (result.access >= 0 && result.access != session->d->accessLevel) {
                session->d->accessLevel = result.access;
                userChanged = true;
            }
        }
        std::fill(fresh.begin(), fresh.end(), '\0');
        session->finish(result.error);
        if (userChanged)
            emit session->currentUserChanged();
        emit session->passwordChangeFinished(changed, result.error);
        if (changed && completing)
            emit session->loginFinished(true, {});
    };
    // The old password is the one he logged in with, as the dialog asks;
    // refused here, it is still told asynchronously, as every outcome is.
    const std::string &current = completing ? d->pendingPassword : d->password;
    std::string fresh = Plain(newPassword);
    int refusal = 0;
    if (d->signedOn && !completing)
        refusal = SPasswordIsDirectorys;
    else if (Plain(oldPassword) != current)
        refusal = SInvalidPassword;
    else if (fresh.empty())
        refusal = SPasswordNotChanged;
    else if (completing && !d->pendingExpired && fresh == current)
        refusal = SPasswordSameAsTemporary; // known to whoever gave it
    if (refusal) {
        const ChangeResult result{QString::fromStdString(LoadStr(refusal))};
        QMetaObject::invokeMethod(
            this, [this, finished, result] { finished(this, result, {}); }, Qt::QueuedConnection);
        std::fill(fresh.begin(), fresh.end(), '\0');
        return true;
    }
    QMetaObject::invokeMethod(
        backend,
        [backend, finished, user = Plain(completing ? d->pendingName : d->userName),
         realName = completing ? d->pending.RealName : Plain(d->realName), old = current,
         fresh = fresh]() mutable {
            const ChangeResult result = backend->changePassword(user, realName, old, fresh);
            std::fill(old.begin(), old.end(), '\0');
            emit backend->replied([finished, result, fresh](GateholdSession *session) {
                finished(session, result, fresh);
            });
            std::fill(fresh.begin(), fresh.end(), '\0');
        },
        Qt::QueuedConnection);
    std::fill(fresh.begin(), fresh.end(), '\0');
    return true;
}

} // namespace gatehold

#include "GateholdSession.moc"
