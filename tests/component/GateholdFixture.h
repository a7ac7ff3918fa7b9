// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

#include <DataFixture.h>
#include <DialogScript.h>
#include <Gatehold.h>

#include <memory>
#include <string>
#include <vector>

namespace gatehold::testing {

inline const std::string kTablePassword = "s3cret";

// People with their plain passwords. "eve" has the real name "amy", so a
// search on the wrong field finds the wrong person.
const std::vector<UserRow> &Accounts();

// A users table "users.db", protected by kTablePassword, holding Accounts()
// with their passwords stored enciphered, as the component stores them.
class GateholdTest : public DataTest {
protected:
    void SetUp() override;
    // Where the table is made before the users go in: by default the
    // temporary directory.
    virtual void place() {}

    // A run-time component named "Gatehold1", bound to the table.
    std::unique_ptr<TGatehold> bound();
    // The same, with a user logged in through the dialog.
    std::unique_ptr<TGatehold> loggedIn(const QString &name, const QString &password);
    void bind(TGatehold &gatehold);
    static TTable &usersTable(TGatehold &gatehold);
    // The stored form of a user's password, read through a table of its own.
    std::string storedPassword(const std::string &userName);
};

// A component bound to the users table `table` at the server `uri`, as an
// application names it.
std::unique_ptr<TGatehold> BoundComponent(const std::string &uri, const std::string &table);

// Types a name and a password into the login dialog: name, Enter, password,
// Enter, which ends the showing.
DialogScript &typeLogin(DialogScript &person, const QString &name, const QString &password);

// Types into the change-password dialog: old password, Enter, new, Enter, new
// again, Enter (to OK), Enter (presses it).
DialogScript &typeChange(DialogScript &person, const QString &old, const QString &fresh);

// Runs ChangeUserPassword with the person's script and checks that the script
// ran to its end and the dialog is gone.
void ChangePassword(TGatehold &gatehold, DialogScript &person);

// Runs Login with the person's script and checks that the script ran to its end.
bool LoginAs(TGatehold &gatehold, DialogScript &person);

// Clicks, with the mouse, the row of the user `userName` in the grid of the
// administration window that is showing.
void ClickUserRow(const QString &userName);

// GateholdTest on the engine of the parameter: the table in the temporary
// directory, or on a new database of the test program's PostgreSQL server,
// TableDir then holding the server's URI.
class GateholdEngineTest : public GateholdTest, public ::testing::WithParamInterface<Engine> {
protected:
    void place() override;
};

} // namespace gatehold::testing
