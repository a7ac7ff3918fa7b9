// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "GateholdFixture.h"

#include <Chngpwd.h>
#include <DBGrid.h>
#include <Usersadm.h>
#include <Table.h>

#include <SharedPgServer.h>

#include <QTest>

namespace gatehold::testing {

// The list is built once on the first call and shared by reference. SetUp enciphers a copy, so
// tests still read the plain passwords here; "carl" has an empty one.
const std::vector<UserRow> &Accounts()
{
    static const std::vector<UserRow> accounts = {
        {"master", "Master", 0, "master"},
        {"amy", "Pond, Amy", 3, "pw-amy"},
        {"carl", "Zimmer, Carl", 9, ""},
        {"zed", "Brown, Zed", 10, "zz"},
        {"eve", "amy", 5, "pw-eve"},
    };
    return accounts;
}

// place() runs after DataTest::SetUp and before makeUsers, so an engine subclass can connect to a
// server first and the table is made there.
void GateholdTest::SetUp()
{
    DataTest::SetUp();
    place();
    std::vector<UserRow> rows = Accounts();
    for (UserRow &row : rows)
        row.password = EncryptPassword(row.password);
    makeUsers("users.db", rows, EncryptPassword(kTablePassword));
}

// No table password is set, so the table stays closed until the caller sets one.
std::unique_ptr<TGatehold> BoundComponent(const std::string &uri, const std::string &table)
{
    auto gatehold = std::make_unique<TGatehold>();
    gatehold->SetName("Gatehold1");
    gatehold->SetDatabaseName("dbUsers");
    gatehold->SetTableDir(uri);
    gatehold->SetTableName(table);
    return gatehold;
}

// TableName is set last, after the directory and password. A new name with no directory would take
// the last directory of any component.
void GateholdTest::bind(TGatehold &gatehold)
{
    gatehold.SetName("Gatehold1");
    gatehold.SetDatabaseName("dbUsers");
    gatehold.SetTableDir(location_);
    gatehold.SetTablePassword(kTablePassword);
    gatehold.SetTableName("users.db");
}

std::unique_ptr<TGatehold> GateholdTest::bound()
{
    auto gatehold = std::make_unique<TGatehold>();
    bind(*gatehold);
    return gatehold;
}

// A failed login is recorded as a non-fatal failure, and the component is still returned.
std::unique_ptr<TGatehold> GateholdTest::loggedIn(const QString &name, const QString &password)
{
    auto gatehold = bound();
    DialogScript person;
    typeLogin(person, name, password);
    EXPECT_TRUE(LoginAs(*gatehold, person));
    return gatehold;
}

// Throws instead of returning null, so a test cannot dereference a missing table.
TTable &GateholdTest::usersTable(TGatehold &gatehold)
{
    auto *table = gatehold.findChild<TTable *>();
    if (!table)
        throw std::logic_error("the component owns no table");
    return *table;
}

// SessionPassword adds the enciphered table password to the session for this read only, letting
// openUsers open the protected table. A missing user yields a marker string that names the user in
// the failed comparison.
std::string GateholdTest::storedPassword(const std::string &userName)
{
    SessionPassword key(EncipherPassword(kTablePassword));
    auto table = openUsers();
    if (!table->FindKey(userName))
        return "<no row " + userName + ">";
    return table->FieldByName("Password").AsString();
}

// Server runs get a fresh database on the shared server. File runs keep the temporary directory.
void GateholdEngineTest::place()
{
    if (GetParam() == Engine::Server)
        connect(SharedPgServer().CreateDatabase());
}

// The row is found by its column 0 text and clicked in column 1. scrollTo comes first so that
// visualRect lies inside the viewport.
void ClickUserRow(const QString &userName)
{
    TDBGrid *grid = UsersAdministration->DBGrid1;
    const QAbstractItemModel *model = grid->model();
    int row = -1;
    for (int r = 0; r < model->rowCount() && row < 0; ++r)
        if (model->index(r, 0).data().toString() == userName)
            row = r;
    ASSERT_GE(row, 0) << "no row " << userName.toStdString();
    const QModelIndex at = model->index(row, 1);
    grid->scrollTo(at);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(at).center());
}

DialogScript &typeLogin(DialogScript &person, const QString &name, const QString &password)
{
    return person.waitFor("Login").type(name).key(Qt::Key_Return).type(password).key(
        Qt::Key_Return);
}

DialogScript &typeChange(DialogScript &person, const QString &old, const QString &fresh)
{
    // The last Enter presses OK, which the previous Enter moved the focus to.
    return person.waitFor("MudaPwd").type(old).key(Qt::Key_Return).type(fresh).key(
        Qt::Key_Return).type(fresh).key(Qt::Key_Return).key(Qt::Key_Return);
}

// The dialog must be freed afterwards, so uMudaPwd has to be null.
void ChangePassword(TGatehold &gatehold, DialogScript &person)
{
    person.run([&] { gatehold.ChangeUserPassword(); });
    EXPECT_TRUE(person.completed()) << person.report().toStdString();
    EXPECT_EQ(uMudaPwd, nullptr);
}

bool LoginAs(TGatehold &gatehold, DialogScript &person)
{
    // run returns the value of Login from inside the script's run.
    const bool result = person.run([&] { return gatehold.Login(); });
    EXPECT_TRUE(person.completed()) << person.report().toStdString();
    return result;
}

} // namespace gatehold::testing
