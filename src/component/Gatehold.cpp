#include "Gatehold.h"

#include "Application.h"
#include "ComponentStream.h"
#include "Database.h"
#include "FileNames.h"
#include "Gateholdres.h"
#include "Session.h"
#include "Strings.h"
#include "Table.h"
#include "TableFile.h"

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
    return true;
}();

int CountExactly(const TComponent *owner, const char *className)
{
    int count = 0;
    for (int i = 0; owner && i < owner->ComponentCount(); ++i)
        if (owner->Components(i)->ClassName() == className)
            ++count;
    return count;
}

} // namespace

TGatehold::TGatehold(TComponent *owner) : TGatehold(owner, staticMetaObject) {}

TGatehold::TGatehold(TComponent *owner, const QMetaObject &exactClass) : TComponent(owner)
{
    if (Designing()) {
        // This component is in the owner's list already, but still looks like
        // a TGatehold whatever it will be: it counts by the class it is made as.
        int count = CountExactly(owner, "TGatehold") - 1;
        if (ClassNameOf(exactClass) == "TGatehold")
            ++count;
        databaseName_ = "dbUsers" + IntToStr(count);
    }
    UsersDatabase = new TDatabase(this);
    UsersDatabase->SetDriverName("STANDARD");
    UsersTable = new TTable(this);
    UsersTable->SetTableType(ttParadox);
    UsersTable->SetIndexFieldNames(UsersIndex::ByUserName);
    // A file without the users table's fields fails when it is opened, with
    // the component's own message, not at the first login.
    UsersTable->SetFieldDefs(UsersTableDef().Fields);
}

TGatehold::~TGatehold()
{
    try {
        CloseTable();
        delete UsersTable;
        UsersTable = nullptr;
        UsersDatabase->SetConnected(false);
        UsersDatabase->SetDatabaseName("");
        delete UsersDatabase;
        UsersDatabase = nullptr;
        tablePassword_.Clear();
    } catch (const Exception &) {
        // A component going away reports nothing; what is left the owner frees.
    }
}

void TGatehold::SetDatabaseName(const std::string &value)
{
    if (CompareStr(value, databaseName_) == 0)
        return;
    if (!databaseName_.empty() && Session->IsAlias(databaseName_))
        Session->DeleteAlias(databaseName_);
    databaseName_ = value;
    UsersDatabase->SetConnected(false);
    UsersDatabase->SetDatabaseName(value);
    UsersDatabase->SetConnected(true);
}

void TGatehold::SetTableDir(const std::string &value)
{
    if (CompareStr(value, tableDir_) == 0)
        return;
    tableDir_ = value;
    LastTableDir = value;
    if (UsersDatabase->DatabaseName().empty())
        UsersDatabase->SetDatabaseName(databaseName_);
    UsersDatabase->SetConnected(false);
    UsersDatabase->Params().Clear();
    // A server's URI is never under the application's directory; OpenTable
    // refuses that pair.
    if (useAppDir_ && !IsServerLocation(tableDir_))
        UsersDatabase->Params().Add("PATH=" + ExtractFilePath(Application->ExeName()) + tableDir_);
    else
        UsersDatabase->Params().Add("PATH=" + tableDir_);
    UsersDatabase->SetConnected(true);
    if (!tableName_.empty()) {
        CloseTable();
        OpenTable();
    }
}

void TGatehold::SetTableName(const std::string &value)
{
    if (CompareStr(value, tableName_) == 0)
        return;
    tableName_ = value;
    if (CompareStr(LastTableDir, tableDir_) != 0 && !useAppDir_)
        SetTableDir(LastTableDir);
    CloseTable();
    OpenTable();
}

void TGatehold::SetTablePassword(const std::string &value)
{
    if (value.size() > kMaxPasswordBytes)
        throw EGateholdError("TablePassword of " + Name() + ": a table password is at most "
                             + std::to_string(kMaxPasswordBytes) + " bytes, not "
                             + std::to_string(value.size()));
    std::string encrypted = EncryptPassword(value);
    if (CompareStr(encrypted, tablePassword_.Value()) == 0) {
        sodium_memzero(encrypted.data(), encrypted.size());
        return;
    }
    tablePassword_.Set(std::move(encrypted));
}

std::string TGatehold::GetTablePassword() const
{
    return DecryptPassword(tablePassword_.Value());
}

void TGatehold::OpenTable()
{
    if (UsersTable->Active())
        return;
    if (useAppDir_ && IsServerLocation(tableDir_)) {
        if (Designing())
            return;
        throw EGateholdError("UseAppDir of " + Name() + " is set, but TableDir names a server ("
                             + LocationDisplayName(tableDir_)
                             + "), not a directory under the application's");
    }
    try {
        UsersTable->SetTableName(tableName_);
        UsersTable->SetDatabaseName(UsersDatabase->DatabaseName());
        if (!tablePassword_.Value().empty())
            UsersTable->Open();
    } catch (...) {
        if (Designing())
            return;
        // The component's own text says what it was doing; the error under it
        // (the engine's, e.g. a wrong table password) stays attached for
        // whoever wants the cause (std::rethrow_if_nested).
        if (tableName_.empty())
            std::throw_with_nested(EGateholdError(FmtStr(LoadStr(SMissingTableName), {Name()})));
        if (tableDir_.empty() && !useAppDir_)
            std::throw_with_nested(EGateholdError(FmtStr(LoadStr(SMissingTableDir), {Name()})));
        // A server's URI may hold its password; messages never show it.
        std::throw_with_nested(EGateholdError(
            FmtStr(LoadStr(SCannotOpenTable),
                   {tableName_, LocationDisplayName(UsersDatabase->Params().Values("PATH"))})));
    }
}

void TGatehold::CloseTable()
{
    if (UsersTable->Active())
        UsersTable->Close();
}

} // namespace gatehold
