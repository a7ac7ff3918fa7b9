#pragma once

// Lockout: after so many failed logins for one user name within a window,
// that name is refused for the rest of the window. The counts are kept with
// the table (in its file, or beside it on the server), so a restart or
// another program on the same table sees them.

#include "gatehold_export.h"

#include <cstdint>
#include <optional>
#include <string>

namespace gatehold {

class TTable;

// The table setting that turns it on, "N/MINUTES"; without it, off.
inline constexpr char kLockoutSetting[] = "lockout";

struct GATEHOLD_EXPORT TLockoutPolicy {
    int Failures = 0; // refused once this many have failed
    int Minutes = 0;  // the window, counted from the first failure

    // "N/MINUTES" as the setting and the tool write it: N from 1 to 1000,
    // MINUTES from 1 to 10080 (a week). None for anything else.
    static std::optional<TLockoutPolicy> Parse(const std::string &text);
    std::string Text() const;
};

// Seconds since 1970, UTC.
GATEHOLD_EXPORT std::int64_t UtcNow();

// The lockout of one open users table. Does nothing when the table has no
// lockout setting (or one that cannot be read: a table written by a newer
// program is not locked by a rule this one does not know).
class GATEHOLD_EXPORT TLockout {
public:
    explicit TLockout(TTable &table) noexcept : table_(table) {}

    std::optional<TLockoutPolicy> Policy() const;

    // The whole minutes, rounded up, for which `userName` is refused; 0 when
    // it is not. A name that does not exist is refused as one that does.
    int MinutesLeft(const std::string &userName, std::int64_t now = UtcNow()) const;
    // A failed login: counted in the window that the first failure opened,
    // or opens a new one when that has passed.
    void Failed(const std::string &userName, std::int64_t now = UtcNow()) const;
    // A successful login starts the count again.
    void Succeeded(const std::string &userName) const;

private:
    TTable &table_;
};

} // namespace gatehold
