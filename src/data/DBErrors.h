// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

/// \file
/// What the database layer raises, and the codes of what the engine refused.

#include "Exceptions.h"

namespace gatehold {

/// Misuse of the database layer: a closed dataset, an unknown field, a
/// malformed filter, a connection without a name.
class GATEHOLD_EXPORT EDatabaseError : public Exception {
public:
    using Exception::Exception;
    ~EDatabaseError() override;
};

/// What the engine refused, with a code a caller can act on.
enum class TDBErrorCode {
    KeyViolation,        ///< a unique index already holds the value
    ConstraintViolation, ///< the row breaks another rule of the table
    RecordDeleted,       ///< the row was deleted since it was read
    RecordChanged,       ///< the row was changed by another user since it was read
    TableNotFound,       ///< no such file, or no directory to look in
    TableExists,         ///< creating over an existing file
    InvalidPassword,     ///< a protected table and no session password that fits
    Busy,                ///< another process held the file past the busy timeout
    NotATable,           ///< not one of our table files, truncated or corrupt
    RollbackPending,     ///< a write was interrupted, and only a writer can roll it back
    MissingField,        ///< the table lacks a field that its use needs
    IOError,             ///< the file cannot be read or written
    LoginRefused,        ///< the server refused the user name or the password
    AccessDenied,        ///< the server refused the person logged in this change
                         ///< (SQLSTATE 42501: the table's rules or the server's grants)
    LastAdministrator,   ///< the change would leave nobody at level 0 who can log in
    NotSupported,        ///< this kind of table cannot do that (see TTableFeature)
    ConnectionRefused,   ///< the server refused the connection for a reason other than
                         ///< the password: too many connections, no such database, a
                         ///< role not permitted to log in; the message gives its reason
};

/// What the engine refused: the row, the table or the server said no.
class GATEHOLD_EXPORT EDBEngineError : public EDatabaseError {
public:
    /// \param code What was refused.
    /// \param message The engine's or the server's own words, which the
    /// error box shows as the detail under the string-table text of `code`.
    EDBEngineError(TDBErrorCode code, std::string message);
    ~EDBEngineError() override;

    /// \return What was refused, for a caller to act on.
    TDBErrorCode ErrorCode() const noexcept { return code_; }
    /// \return The string-table entry that says what the code means.
    int TextId() const noexcept override;

private:
    TDBErrorCode code_;
};

} // namespace gatehold
