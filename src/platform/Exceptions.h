// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

/// \file
/// The exceptions the library raises on purpose, and their base.

#include "gatehold_export.h"

#include <exception>
#include <string>

namespace gatehold {

/// \brief The base of every exception the library raises on purpose.
///
/// It carries the message a person may be shown; what() returns the same bytes.
class GATEHOLD_EXPORT Exception : public std::exception {
public:
    /// \param message What a person may be shown, UTF-8.
    explicit Exception(std::string message);
    ~Exception() override;

    /// \return The message's bytes.
    const char *what() const noexcept override;
    /// \return The message given at construction.
    const std::string &Message() const noexcept { return message_; }
    /// \brief The string-table entry that says, in the person's language,
    /// what went wrong; the message is then the detail under it.
    /// \return 0 when the message itself is what a person reads.
    virtual int TextId() const noexcept;

private:
    std::string message_;
};

/// Misuse of a component: a duplicate name among siblings, and the like.
class GATEHOLD_EXPORT EComponentError : public Exception {
public:
    using Exception::Exception;
    ~EComponentError() override;
};

/// A component description that cannot be read; the message names the line.
class GATEHOLD_EXPORT EReadError : public Exception {
public:
    using Exception::Exception;
    ~EReadError() override;
};

/// A format text and its arguments that do not fit together, or text that
/// is not the number asked for.
class GATEHOLD_EXPORT EConvertError : public Exception {
public:
    using Exception::Exception;
    ~EConvertError() override;
};

} // namespace gatehold
