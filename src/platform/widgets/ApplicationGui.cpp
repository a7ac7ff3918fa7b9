// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// Lends Application the widgets it does not know: the error box of its
// default exception handling, and the modal window that a request to end
// waits for. Lent while this library is loaded, so a program that uses any
// of it behaves as if Application had always had them.

#include "Application_p.h"
#include "DBErrors.h"
#include "Dialogs.h"
#include "Dialogs_p.h"
#include "Gateholdres.h"
#include "Strings.h"

#include <QApplication>

namespace gatehold {

namespace {

// The string-table entry that says what an engine error's code means; 0 for
// a code it does not know.
int textOf(TDBErrorCode code)
{
    switch (code) {
    case TDBErrorCode::KeyViolation: return SDBKeyViolation;
    case TDBErrorCode::ConstraintViolation: return SDBConstraintViolation;
    case TDBErrorCode::RecordDeleted: return SDBRecordDeleted;
    case TDBErrorCode::RecordChanged: return SDBRecordChanged;
    case TDBErrorCode::TableNotFound: return SDBTableNotFound;
    case TDBErrorCode::TableExists: return SDBTableExists;
    case TDBErrorCode::InvalidPassword: return SDBInvalidPassword;
    case TDBErrorCode::Busy: return SDBBusy;
    case TDBErrorCode::NotATable: return SDBNotATable;
    case TDBErrorCode::RollbackPending: return SDBRollbackPending;
    case TDBErrorCode::MissingField: return SDBMissingField;
    case TDBErrorCode::IOError: return SDBIOError;
    case TDBErrorCode::LoginRefused: return SDBLoginRefused;
    case TDBErrorCode::AccessDenied: return SDBAccessDenied;
    case TDBErrorCode::LastAdministrator: return SDBLastAdministrator;
    case TDBErrorCode::NotSupported: return SDBNotSupported;
    }
    return 0;
}

bool showErrorBox(const std::exception &e)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;
    // The engine's and the server's words are not in the person's language:
    // he reads what the code means, and theirs under it for whoever he asks.
    if (const auto *refused = dynamic_cast<const EDBEngineError *>(&e)) {
        if (const int text = textOf(refused->ErrorCode())) {
            ShowMessageBox(LoadStr(text), e.what(), mtError, {mbOK});
            return true;
        }
    }
    MessageDlg(e.what(), mtError, {mbOK}, 0);
    return true;
}

bool modalWidgetUp()
{
    return QApplication::activeModalWidget() != nullptr;
}

// The core library is loaded, and Application made, before this one.
struct Lender {
    Lender() { SetApplicationGui({showErrorBox, modalWidgetUp}); }
    // A plugin that brought this library in may be unloaded before the program ends.
    ~Lender() { SetApplicationGui({}); }
};

const Lender lender;

} // namespace

} // namespace gatehold
