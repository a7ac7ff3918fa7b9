// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

#include "gatehold_export.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace gatehold {

class TDatabase;

// The bytes that open a protected table, as the session holds them: the
// component and the tool put there the enciphered form of a table password
// (EncipherPassword), never the password as typed. A type of its own, so
// that a plain password cannot be passed where this form is meant, nor the
// other way round.
class GATEHOLD_EXPORT TEncipheredPassword {
public:
    TEncipheredPassword() = default;
    explicit TEncipheredPassword(std::string bytes) noexcept : bytes_(std::move(bytes)) {}
    TEncipheredPassword(const TEncipheredPassword &) = default;
    TEncipheredPassword(TEncipheredPassword &&) noexcept = default;
    TEncipheredPassword &operator=(const TEncipheredPassword &) = default;
    TEncipheredPassword &operator=(TEncipheredPassword &&) noexcept = default;
    ~TEncipheredPassword() { Wipe(); }
    // Overwrites the bytes where they lie, then empties.
    void Wipe() noexcept;
    const std::string &Bytes() const noexcept { return bytes_; }
    bool Empty() const noexcept { return bytes_.empty(); }
    friend bool operator==(const TEncipheredPassword &, const TEncipheredPassword &) = default;

private:
    std::string bytes_;
};

// What every table of the process shares: the passwords tried when a
// protected table opens, the aliases (names that stand for a directory) and
// the databases connected by name. One instance, `Session`; like the rest of
// the layer it is used from one thread.
class GATEHOLD_EXPORT TSession {
public:
    TSession();
    ~TSession();
    TSession(const TSession &) = delete;
    TSession &operator=(const TSession &) = delete;

    // Passwords are byte strings, zero bytes included. Each AddPassword is
    // undone by one RemovePassword, so two owners of the same password do not
    // take it from each other; removing one that is not there does nothing.
    void AddPassword(const TEncipheredPassword &password);
    void RemovePassword(const TEncipheredPassword &password);
    // Each distinct password once, as the bytes a protected table is tried with.
    std::vector<std::string> Passwords() const;

    // An alias names a directory of table files.
    void AddStandardAlias(const std::string &name, const std::string &path);
    bool IsAlias(const std::string &name) const;
    void DeleteAlias(const std::string &name); // an unknown name does nothing
    std::string AliasPath(const std::string &name) const; // "" for an unknown name

    // How long a write waits for another process that is writing the same
    // table before it fails with a Busy engine error; applies to tables
    // opened afterwards.
    int BusyTimeout() const noexcept;
    void SetBusyTimeout(int milliseconds) noexcept;

    // The connected database of that name, or nullptr.
    TDatabase *FindDatabase(const std::string &name) const;

private:
    friend class TDatabase;
    void DatabaseConnected(TDatabase *database);
    void DatabaseDisconnected(TDatabase *database);

    struct Private;
    std::unique_ptr<Private> const d;
};

GATEHOLD_EXPORT extern TSession *const Session;

} // namespace gatehold
