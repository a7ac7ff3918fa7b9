// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

/// \file
/// What every table of the process shares, and the form table passwords take there.

#include "gatehold_export.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace gatehold {

class TDatabase;

/// \brief The bytes that open a protected table, as the session holds them.
///
/// The component and the tool put there the enciphered form of a table
/// password (EncipherPassword), never the password as typed. A type of its
/// own, so that a plain password cannot be passed where this form is meant,
/// nor the other way round.
class GATEHOLD_EXPORT TEncipheredPassword {
public:
    /// No password: Empty().
    TEncipheredPassword() = default;
    /// \param bytes The enciphered form, as EncipherPassword gives it.
    explicit TEncipheredPassword(std::string bytes) noexcept : bytes_(std::move(bytes)) {}
    /// Copies or moves the bytes; a moved-from password may be left empty.
    ///@{
    TEncipheredPassword(const TEncipheredPassword &) = default;
    TEncipheredPassword(TEncipheredPassword &&) noexcept = default;
    TEncipheredPassword &operator=(const TEncipheredPassword &) = default;
    TEncipheredPassword &operator=(TEncipheredPassword &&) noexcept = default;
    ///@}
    /// Wipes the bytes.
    ~TEncipheredPassword() { Wipe(); }
    /// Overwrites the bytes where they lie, then empties.
    void Wipe() noexcept;
    /// \return The enciphered bytes, zero bytes included.
    const std::string &Bytes() const noexcept { return bytes_; }
    /// \return Whether there are no bytes.
    bool Empty() const noexcept { return bytes_.empty(); }
    /// Equal bytes.
    friend bool operator==(const TEncipheredPassword &, const TEncipheredPassword &) = default;

private:
    std::string bytes_;
};

/// \brief What every table of the process shares.
///
/// The passwords tried when a protected table opens, the aliases (names that
/// stand for a directory) and the databases connected by name. One instance,
/// #Session; like the rest of the layer it is used from one thread.
class GATEHOLD_EXPORT TSession {
public:
    /// The instance behind #Session; a program makes no other.
    TSession();
    ~TSession();
    TSession(const TSession &) = delete;
    TSession &operator=(const TSession &) = delete;

    /// \brief Adds a password that protected tables are tried with.
    ///
    /// Passwords are byte strings, zero bytes included. Each AddPassword is
    /// undone by one RemovePassword, so two owners of the same password do not
    /// take it from each other.
    void AddPassword(const TEncipheredPassword &password);
    /// Undoes one AddPassword of `password`; removing one that is not there
    /// does nothing.
    void RemovePassword(const TEncipheredPassword &password);
    /// \return Each distinct password once, as the bytes a protected table is
    ///         tried with.
    std::vector<std::string> Passwords() const;

    /// Makes `name` stand for the directory of table files `path`.
    /// \throws EDatabaseError for an empty name, or one that is an alias already.
    void AddStandardAlias(const std::string &name, const std::string &path);
    /// \return Whether `name` is an alias.
    bool IsAlias(const std::string &name) const;
    /// Removes an alias; an unknown name does nothing.
    void DeleteAlias(const std::string &name);
    /// \return The directory of alias `name`; "" for an unknown name.
    std::string AliasPath(const std::string &name) const;

    /// \return How long, in milliseconds, a write waits for another process
    ///         that is writing the same table before it fails with a Busy
    ///         engine error.
    int BusyTimeout() const noexcept;
    /// Sets BusyTimeout(); applies to tables opened afterwards.
    void SetBusyTimeout(int milliseconds) noexcept;

    /// \return The connected database of that name, or nullptr.
    TDatabase *FindDatabase(const std::string &name) const;

private:
    friend class TDatabase;
    void DatabaseConnected(TDatabase *database);
    void DatabaseDisconnected(TDatabase *database);

    struct Private;
    std::unique_ptr<Private> const d;
};

/// What every table of the process shares: the one TSession.
GATEHOLD_EXPORT extern TSession *const Session;

} // namespace gatehold
