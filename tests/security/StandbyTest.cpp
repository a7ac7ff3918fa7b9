// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// An office's users tables on a primary server with a streaming standby,
// reached through one URI that names both (libpq tries its hosts in turn and,
// with target_session_attrs=read-write, takes the one that accepts writes).
// When the primary goes down, or hangs, and the standby is promoted, logins
// and administrator changes go on, on a shared-login table and a
// server-secured one alike, a program that was running included; nothing
// acknowledged before is lost.

#include "SecuredServer.h"

#include <PgServer.h>

#include <Authenticator.h>
#include <Database.h>
#include <SecuredUsersTable.h>
#include <Table.h>
#include <TableFile.h>
#include <UsersTable.h>
#include <UsersTableFile.h>

#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace gatehold::testing {
namespace {

std::string encoded(const std::string &text)
{
    return QUrl::toPercentEncoding(QString::fromStdString(text), "/").toStdString();
}

// The database on either server, the one that takes writes first.
std::string bothServers(const PgServer &one, const PgServer &other, const std::string &database)
{
    return "postgresql:///" + database + "?host=" + encoded(one.SocketDirectory()) + ","
           + encoded(other.SocketDirectory()) + "&port=" + std::to_string(one.Port()) + ","
           + std::to_string(other.Port()) + "&target_session_attrs=read-write";
}

// How the primary goes: stopped at once (a crash, its machine off), or
// frozen (its machine hung, the network still taking connections to it).
enum class Failure { Stopped, Hung };

class StandbyTest : public ::testing::TestWithParam<Failure> {};

TEST_P(StandbyTest, LoginsAndChangesGoOnWhenTheStandbyTakesOverAndNothingIsLost)
{
    PgServer primary(PgServerOptions{.replicated = true});
    const std::unique_ptr<PgServer> standby = primary.StartStandby();
    primary.Psql("CREATE DATABASE office");
    // Short waits, as a URI may set them, so that a hung primary is given
    // up soon: an answer within 1.5 s, a connection within 2 s.
    const std::string uri =
        bothServers(primary, *standby, "office") + "&tcp_user_timeout=1500&connect_timeout=2";

    // A shared-login table (the seats log in as postgres) and a
    // server-secured one (each person as himself).
    const TTableLocation shared{uri + "&user=postgres", "accounts"};
    CreateUsersTable(shared, std::string("t"), {{"master", "Master", "m", 0}}, TKdfLimit::Min,
                     TPasswordStorage{true, TKdfLimit::Min});
    CreateSecuredUsersTable(uri + "&user=postgres", "staff", "", Staff());
    const TTableLocation administered{uri, "staff", TServerLogin{"master", "Master-pw1"}};

    TDatabase office;
    office.SetDriverName("STANDARD");
    office.SetDatabaseName("standbyOffice");
    office.Params().Add("PATH=" + uri);
    office.SetConnected(true);
    const auto sharedLogin = [&](const std::string &user, const std::string &password) {
        TUsersTableFile table(shared, std::string("t"));
        return TAuthenticator(table.Table()).Attempt(user, password).Outcome;
    };
    const auto securedLogin = [&](const std::string &user, const std::string &password) {
        TTable table;
        table.SetDatabaseName("standbyOffice");
        table.SetTableName("staff");
        return TAuthenticator(table).Attempt(user, password).Outcome;
    };

    EXPECT_EQ(sharedLogin("master", "m"), TLoginOutcome::LoggedIn);
    EXPECT_EQ(securedLogin("amy", "Amy-pw-3"), TLoginOutcome::LoggedIn);
    // Acknowledged before the primary goes: they must be on the standby.
    TUsersTableFile(shared, std::string("t")).Users().AddUser({"bob", "Bob", "b", 5});
    TUsersTableFile(administered, std::nullopt).Users().AddUser({"bea", "Bea", "Bea-pw-7", 7});
    // A login that writes nothing (no lockout, no trail, the hash at the
    // table's cost) goes through the read-only standby alone as well.
    {
        const std::string standbyOnly = "postgresql:///office?host="
                                        + encoded(standby->SocketDirectory()) + "&port="
                                        + std::to_string(standby->Port()) + "&user=postgres";
        TUsersTableFile readOnly(TTableLocation{standbyOnly, "accounts"}, std::string("t"));
        EXPECT_EQ(TAuthenticator(readOnly.Table()).Attempt("bob", "b").Outcome,
                  TLoginOutcome::LoggedIn);
    }
    // A program that keeps its table open across the failover.
    TUsersTableFile running(shared, std::string("t"));
    const TAuthenticator runningLogins(running.Table());
    EXPECT_EQ(runningLogins.Attempt("bob", "b").Outcome, TLoginOutcome::LoggedIn);

    if (GetParam() == Failure::Stopped)
        primary.Halt();
    else
        primary.Freeze();
    standby->Promote();

    EXPECT_EQ(sharedLogin("bob", "b"), TLoginOutcome::LoggedIn);
    EXPECT_EQ(sharedLogin("bob", "x"), TLoginOutcome::InvalidPassword);
    EXPECT_EQ(securedLogin("bea", "Bea-pw-7"), TLoginOutcome::LoggedIn);
    EXPECT_EQ(securedLogin("amy", "Amy-pw-3"), TLoginOutcome::LoggedIn);
    // Its session was to the primary: the next statement finds it gone and
    // opens a new one, on whichever host takes writes now.
    EXPECT_EQ(runningLogins.Attempt("master", "m").Outcome, TLoginOutcome::LoggedIn);
    // Changes go on, on the standby now.
    TUsersTableFile(shared, std::string("t")).Users().AddUser({"cy", "Cy", "c", 6});
    TUsersTableFile(administered, std::nullopt).Users().AddUser({"dee", "Dee", "Dee-pw-8", 8});
    EXPECT_EQ(sharedLogin("cy", "c"), TLoginOutcome::LoggedIn);
    EXPECT_EQ(securedLogin("dee", "Dee-pw-8"), TLoginOutcome::LoggedIn);
    if (GetParam() == Failure::Hung)
        primary.Thaw(); // to be stopped as any server is
}

INSTANTIATE_TEST_SUITE_P(Primary, StandbyTest,
                         ::testing::Values(Failure::Stopped, Failure::Hung),
                         [](const ::testing::TestParamInfo<Failure> &info) {
                             return info.param == Failure::Stopped ? "Stopped" : "Hung";
                         });

} // namespace
} // namespace gatehold::testing
