// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "DBErrors.h"

#include "Gateholdres.h"

#include <utility>

namespace gatehold {

// The destructor is defined out of line, so this file is where the class's virtual destructor
// lives; the class adds nothing to what Exception holds.
EDatabaseError::~EDatabaseError() = default;

// The engine's or server's message is passed up unchanged to the base, and the code is kept beside
// it.
EDBEngineError::EDBEngineError(TDBErrorCode code, std::string message)
    : EDatabaseError(std::move(message)), code_(code)
{
}

EDBEngineError::~EDBEngineError() = default;

int EDBEngineError::TextId() const noexcept
{
    // Each enumerator maps to its own string-table entry; with no default label, a compiler can
    // warn when a new code is added without a case here.
    switch (code_) {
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
    case TDBErrorCode::ConnectionRefused: return SDBConnectionRefused;
    }
    // Reached only for a value outside the enumerators, such as an integer cast to TDBErrorCode.
    return 0;
}

} // namespace gatehold
