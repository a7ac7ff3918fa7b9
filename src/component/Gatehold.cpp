// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "Gatehold.h"
#include "Gatehold_p.h"

#include "Application.h"
#include "ComponentStream.h"
#include "Database.h"
#include "FileNames.h"
#include "Gateholdres.h"
#include "ServerUri.h"
#include "Session.h"
#include "Strings.h"
#include "DBErrors.h"
#include "Table.h"
#include "TableFeatures.h"
#include "TableFile.h"
#include "UsersTable.h"

#include <QMetaType>
#include <QString>

#include <sodium.h>

namespace gatehold {

std::string LastTableDir;

EGateholdError::~EGateholdError() = default;

TUser::~TUser()
{
    sodium_memzero(Password.data(), Password.size());
}

namespace {

// Descriptions name the class; it is known once the library is loaded.
[[maybe_unused]] const bool registered = [] {
    RegisterComponentClass<TGatehold>();
    // Qt code passes QStrings to string properties (setProperty, property
    // editors, QSettings): they convert both ways, as UTF-8.
    if (!QMetaType::hasRegisteredConverterFunction<QString, std::string>())
        QMetaType::registerConverter<QString, std::string>(&QString::toStdString);
    if (!QMetaType::hasRegisteredConverterFunction<std::string, QString>())
        QMetaType::registerConverter<std::string, QString>(&QString::fromStdString);
    return true;
}();

// A connection name of the component's own: no connected database and no
// alias of the session has it, so two components never meet on one.
std::string OwnDatabaseName()
{
    static int last = 0;
    std::string name;
    do
        name = "TGatehold" + std::to_string(++last);
    while (Session->FindDatabase(name) || Session->IsAlias(name));
    return name;
}

int CountExactly(const TComponent *owner, const char *className)
{
    int count = 0;
    for (int i = 0; owner && i < owner->ComponentCount(); ++i)
        if (owner->Components(i)->ClassName() == className)
            ++count;
    return count;
}

// While a description with AutoLogin loads, the table is left to the login
// that Loaded() runs at once: that login opens it while its dialog shows,
// the table password's check on a worker (see Login).
bool OpensAtAutoLogin(const TComponent &component, bool autoLogin)
{
    return autoLogin && component.ComponentState().testFlag(csLoading)
           && !component.ComponentState().testFlag(csDesigning);
}

// What a setter does where the table opens at once: a table with a table
// password to check is left to open at the login, whose dialog shows while
// Argon2id runs, or at the first use that needs it open. Every other one,
// and one that cannot be read or lacks a field, opens now and raises what
// it raises.
void openSoon(std::unique_ptr<TOpeningAhead> &opening, bool atOnce, const std::string &location,
              const std::string &tableName, const std::vector<TFieldDef> &needs,
              const std::function<void()> &open)
{
    if (!atOnce && !location.empty() && !tableName.empty()) {
        auto ahead = std::make_unique<TOpeningAhead>(location, tableName, needs, open);
        if (ahead->Pending()) {
            opening = std::move(ahead);
            return;
        }
    }
    open();
}

} // namespace

TGatehold::TGatehold(QObject *parent)
    : TGatehold(qobject_cast<TComponent *>(parent), staticMetaObject)
{
    if (parent && !Owner())
        setParent(parent);
}

TGatehold::TGatehold(TComponent *owner, const QMetaObject &exactClass)
    : TComponent(owner), d(std::make_unique<Private>())
{
    if (Designing()) {
        // This component is in the owner's list already, but still looks like
        // a TGatehold whatever it will be: it counts by the class it is made as.
        int count = CountExactly(owner, "TGatehold") - 1;
        if (ClassNameOf(exactClass) == "TGatehold")
            ++count;
        d->databaseName = "dbUsers" + IntToStr(count);
    } else {
        d->databaseName = OwnDatabaseName();
    }
    d->UsersDatabase = new TDatabase(this);
    d->UsersDatabase->SetDriverName("STANDARD");
    d->UsersDatabase->SetDatabaseName(d->databaseName);
    d->UsersTable = new TTable(this);
    d->UsersTable->SetTableType(ttParadox);
    d->UsersTable->SetIndexFieldNames(UsersIndex::ByUserName);
    // A file without the users table's fields fails when it is opened, with
    // the component's own message, not at the first login.
    d->UsersTable->SetFieldDefs(UsersTableDef().Fields);
}

TGatehold::~TGatehold()
{
    try {
        CloseTable();
        delete d->UsersTable;
        d->UsersTable = nullptr;
        d->UsersDatabase->SetConnected(false);
        d->UsersDatabase->SetDatabaseName("");
        delete d->UsersDatabase;
        d->UsersDatabase = nullptr;
        d->tablePassword.Clear();
    } catch (const Exception &) {
        // A component going away reports nothing; what is left the owner frees.
    }
}

bool TGatehold::UseAppDir() const noexcept { return d->useAppDir; }
void TGatehold::SetUseAppDir(bool value) noexcept
{
    if (value == d->useAppDir)
        return;
    d->useAppDir = value;
    emit useAppDirChanged();
}

TGatehold::SignOnMode TGatehold::SignOn() const noexcept { return d->signOn; }
void TGatehold::SetSignOn(SignOnMode value) noexcept
{
    if (value == d->signOn)
        return;
    d->signOn = value;
    emit signOnChanged();
}

bool TGatehold::SignedOn() const noexcept { return d->loggedIn && d->signedOn; }

bool TGatehold::AutoLogin() const noexcept { return d->autoLogin; }
void TGatehold::SetAutoLogin(bool value) noexcept
{
    if (value == d->autoLogin)
        return;
    d->autoLogin = value;
    emit autoLoginChanged();
}

std::string TGatehold::DatabaseName() const { return d->databaseName; }
std::string TGatehold::TableDir() const { return d->tableDir; }
std::string TGatehold::TableName() const { return d->tableName; }

const TNotifyEvent &TGatehold::OnShowAcessLevels() const noexcept
{
    return d->onShowAcessLevels;
}

void TGatehold::SetOnShowAcessLevels(TNotifyEvent handler)
{
    d->onShowAcessLevels = std::move(handler);
}

const TEncipheredPassword &TGatehold::EncryptedTablePassword() const noexcept
{
    return d->tablePassword.Value();
}

void TGatehold::SetDatabaseName(const std::string &value)
{
    Attempt([&] { ApplyDatabaseName(value); }, Error::InvalidSetting);
}

void TGatehold::ApplyDatabaseName(const std::string &value)
{
    // No connection is made without a name, in a form designer either.
    if (value.empty()) {
        ApplyDatabaseName(OwnDatabaseName());
        return;
    }
    if (CompareStr(value, d->databaseName) == 0)
        return;
    if (!d->databaseName.empty() && Session->IsAlias(d->databaseName))
        Session->DeleteAlias(d->databaseName);
    d->databaseName = value;
    emit databaseNameChanged();
    d->UsersDatabase->SetConnected(false);
    d->UsersDatabase->SetDatabaseName(value);
    d->UsersDatabase->SetConnected(true);
}

void TGatehold::SetTableDir(const std::string &value)
{
    Attempt([&] { ApplyTableDir(value); }, Error::InvalidSetting);
}

void TGatehold::ApplyTableDir(const std::string &value)
{
    if (CompareStr(value, d->tableDir) == 0)
        return;
    d->tableDir = value;
    LastTableDir = value;
    emit tableDirChanged();
    if (d->UsersDatabase->DatabaseName().empty())
        d->UsersDatabase->SetDatabaseName(d->databaseName);
    // A server's URI is never under the application's directory; OpenTable
    // refuses that pair.
    if (d->useAppDir && !IsServerLocation(d->tableDir))
        SetUsersPath(ExtractFilePath(Application->ExeName()) + d->tableDir);
    else
        SetUsersPath(d->tableDir);
    if (!d->tableName.empty()) {
        CloseTable();
        if (!OpensAtAutoLogin(*this, d->autoLogin))
            openSoon(d->opening,
                     Designing() || d->tablePassword.Value().Empty()
                         || (d->useAppDir && IsServerLocation(d->tableDir)),
                     d->UsersDatabase->Directory(), d->tableName, d->UsersTable->FieldDefs(),
                     [this] { OpenUsersTable(); });
    }
}

void TGatehold::SetUsersPath(const std::string &path)
{
    d->UsersDatabase->SetConnected(false);
    d->UsersDatabase->Params().Clear();
    d->UsersDatabase->Params().Add("PATH=" + path);
    d->UsersDatabase->SetConnected(true);
}

bool TGatehold::ServerSecured() const
{
    return TAuthenticator::ServerChecks(*d->UsersTable);
}

std::string TGatehold::SessionUri() const
{
    if (!d->UsersTable->Active() || !ServerSecured())
        return {};
    return ServerUriWithLogin(d->tableDir, CurrentUser().UserName, CurrentUser().Password);
}

void TGatehold::SetTableName(const std::string &value)
{
    Attempt([&] { ApplyTableName(value); }, Error::InvalidSetting);
}

void TGatehold::ApplyTableName(const std::string &value)
{
    if (CompareStr(value, d->tableName) == 0)
        return;
    d->tableName = value;
    emit tableNameChanged();
    if (CompareStr(LastTableDir, d->tableDir) != 0 && !d->useAppDir)
        ApplyTableDir(LastTableDir);
    CloseTable();
    if (!OpensAtAutoLogin(*this, d->autoLogin))
        openSoon(d->opening,
                 Designing() || d->tablePassword.Value().Empty()
                     || (d->useAppDir && IsServerLocation(d->tableDir)),
                 d->UsersDatabase->Directory(), d->tableName, d->UsersTable->FieldDefs(),
                 [this] { OpenUsersTable(); });
}

void TGatehold::SetTablePassword(const std::string &value)
{
    Attempt([&] { ApplyTablePassword(value); }, Error::InvalidSetting);
}

void TGatehold::ApplyTablePassword(const std::string &value)
{
    if (value.size() > kMaxPasswordBytes)
        throw EKindOfGateholdError(Error::InvalidSetting, "TablePassword of " + Name() + ": a table password is at most "
                             + std::to_string(kMaxPasswordBytes) + " bytes, not "
                             + std::to_string(value.size()));
    TEncipheredPassword encrypted = EncipherPassword(value);
    if (CompareStr(encrypted.Bytes(), d->tablePassword.Value().Bytes()) == 0)
        return;
    d->tablePassword.Set(std::move(encrypted));
    emit tablePasswordChanged();
}

std::string TGatehold::GetTablePassword() const
{
    return DecryptPassword(d->tablePassword.Value().Bytes());
}

void TGatehold::OpenTable()
{
    Attempt([&] { OpenUsersTable(); });
}

void TGatehold::OpenUsersTable()
{
    if (d->opening) {
        // Waits for the check a setter left pending, and opens (or raises).
        const std::unique_ptr<TOpeningAhead> opening = std::move(d->opening);
        opening->Finish();
        return;
    }
    if (d->UsersTable->Active())
        return;
    if (d->useAppDir && IsServerLocation(d->tableDir)) {
        if (Designing())
            return;
        throw EKindOfGateholdError(Error::InvalidSetting, "UseAppDir of " + Name() + " is set, but TableDir names a server ("
                             + LocationDisplayName(d->tableDir)
                             + "), not a directory under the application's");
    }
    // The component's own text says what it was doing; the error under it
    // (the engine's, e.g. a wrong table password) stays attached for
    // whoever wants the cause (std::rethrow_if_nested).
    const auto failed = [this] {
        if (Designing())
            return;
        if (d->tableName.empty())
            std::throw_with_nested(EKindOfGateholdError(
                Error::InvalidSetting, FmtStr(LoadStr(SMissingTableName), {Name()})));
        if (d->tableDir.empty() && !d->useAppDir)
            std::throw_with_nested(EKindOfGateholdError(
                Error::InvalidSetting, FmtStr(LoadStr(SMissingTableDir), {Name()})));
        // A server's URI may hold its password; messages never show it.
        std::throw_with_nested(EGateholdError(
            FmtStr(LoadStr(SCannotOpenTable),
                   {d->tableName, LocationDisplayName(d->UsersDatabase->Directory())})));
    };
    try {
        d->UsersTable->SetTableName(d->tableName);
        d->UsersTable->SetDatabaseName(d->UsersDatabase->DatabaseName());
        if (!d->tablePassword.Value().Empty())
            d->UsersTable->Open();
    } catch (const EDBEngineError &e) {
        // A server that checks each person wants the person's own login:
        // the table opens as whoever logs in.
        if (e.ErrorCode() == TDBErrorCode::LoginRefused
            && d->UsersTable->HasFeature(TTableFeature::PersonalLogins))
            return;
        failed();
    } catch (...) {
        failed();
    }
}

bool TGatehold::Login()
{
    bool success = false;
    // While someone is logged in, a login is for someone else (an
    // application's "log in as someone else"): the ticket is the one at the
    // desktop, so only the dialog can tell who, where the dialog is allowed.
    const bool ticket = d->signOn == SignOnMode::TicketOnly
                        || (d->signOn == SignOnMode::TicketOrDialog && !d->loggedIn);
    Attempt([&] {
        success = (ticket && SignOnWithTicket())
                  || (d->signOn != SignOnMode::TicketOnly && LoginWithDialog());
    });
    return success;
}

bool TGatehold::ChangeUserPassword()
{
    bool changed = false;
    Attempt([&] { changed = ChangeOwnPassword(); });
    return changed;
}

void TGatehold::UsersAdm()
{
    Attempt([&] { ShowUsersAdm(); });
}

TGatehold::Error TGatehold::error() const noexcept { return d->error; }
QString TGatehold::errorString() const { return d->errorString; }
bool TGatehold::raisesExceptions() const noexcept { return d->raisesExceptions; }

void TGatehold::setRaisesExceptions(bool value) noexcept
{
    if (value == d->raisesExceptions)
        return;
    d->raisesExceptions = value;
    emit raisesExceptionsChanged();
}

namespace {

// The innermost cause under an exception that carries one
// (std::throw_with_nested), or null.
std::exception_ptr InnermostCause(const std::exception &e)
{
    try {
        std::rethrow_if_nested(e);
    } catch (const std::exception &inner) {
        if (std::exception_ptr deeper = InnermostCause(inner))
            return deeper;
        return std::current_exception();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

TGatehold::Error KindOfEngineError(TDBErrorCode code, bool onServer)
{
    using Error = TGatehold::Error;
    switch (code) {
    case TDBErrorCode::TableNotFound: return Error::TableNotFound;
    case TDBErrorCode::NotATable:
    case TDBErrorCode::MissingField:
    case TDBErrorCode::RollbackPending: return Error::TableDamaged;
    case TDBErrorCode::InvalidPassword: return Error::WrongTablePassword;
    case TDBErrorCode::IOError: return onServer ? Error::ServerUnreachable : Error::TableDamaged;
    case TDBErrorCode::ConnectionRefused: return Error::ServerRefused;
    default: return Error::DatabaseError;
    }
}

// What a person reads of an exception: its own text in his language where
// the string table has it, with the engine's words after it.
std::string Readable(const std::exception &e)
{
    if (const auto *own = dynamic_cast<const Exception *>(&e))
        if (const int text = own->TextId())
            return LoadStr(text) + ": " + e.what();
    return e.what();
}

} // namespace

bool TGatehold::Attempt(const std::function<void()> &work, Error plain)
{
    d->error = Error::NoError;
    d->errorString.clear();
    std::exception_ptr raised;
    try {
        work();
        return true;
    } catch (const std::exception &e) {
        raised = std::current_exception();
        Error kind = plain;
        std::string text = Readable(e);
        const std::exception_ptr cause = InnermostCause(e);
        const EDBEngineError *engine = dynamic_cast<const EDBEngineError *>(&e);
        if (cause) {
            try {
                std::rethrow_exception(cause);
            } catch (const EDBEngineError &inner) {
                kind = KindOfEngineError(inner.ErrorCode(), IsServerLocation(d->tableDir));
                text += "\n" + Readable(inner);
            } catch (const std::exception &inner) {
                text += "\n" + Readable(inner);
            } catch (...) {
            }
        }
        if (engine)
            kind = KindOfEngineError(engine->ErrorCode(), IsServerLocation(d->tableDir));
        if (const auto *own = dynamic_cast<const EKindOfGateholdError *>(&e))
            kind = own->Kind();
        else if (!cause && !engine && !dynamic_cast<const Exception *>(&e))
            kind = Error::UnknownError;
        d->error = kind;
        d->errorString = QString::fromStdString(text);
    } catch (...) {
        raised = std::current_exception();
        d->error = Error::UnknownError;
        d->errorString = QString::fromStdString(LoadStr(SMsgError));
    }
    emit errorOccurred(d->error);
    if (d->raisesExceptions)
        std::rethrow_exception(raised);
    return false;
}

void TGatehold::CloseTable()
{
    d->opening.reset();
    if (d->UsersTable->Active())
        d->UsersTable->Close();
}

} // namespace gatehold
