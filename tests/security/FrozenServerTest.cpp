// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// A server that stops answering (its processes frozen with SIGSTOP, its
// socket still there, as a hung machine behind a live network looks) holds
// no program for ever: a long-running program's login fails once the
// answer timeout has passed, saying so; a new program's connection fails
// once connect_timeout has; and when the server answers again the same
// program goes on. Were any wait unbounded, the test would hang until
// ctest's timeout.

#include <PgServer.h>

#include <AuditTrail.h>
#include <Authenticator.h>
#include <DBErrors.h>
#include <Table.h>
#include <TableFile.h>
#include <UsersTable.h>
#include <UsersTableFile.h>

#include <gtest/gtest.h>

#include <string>

namespace gatehold::testing {
namespace {

TEST(FrozenServerTest, AProgramGivesUpInTimeAndGoesOnWhenTheServerAnswersAgain)
{
    PgServer server;
    // Short waits, as a URI may set them: an answer within 1.5 s, a
    // connection within 2 s (libpq's least).
    const TTableLocation accounts{server.CreateDatabase() + "&tcp_user_timeout=1500&connect_timeout=2",
                                  "accounts"};
    CreateUsersTable(accounts, std::string("t"), {{"master", "Master", "m", 0}}, TKdfLimit::Min,
                     TPasswordStorage{true, TKdfLimit::Min}, {{kAuditSetting, "on"}});
    TUsersTableFile running(accounts, std::string("t"));
    const TAuthenticator logins(running.Table());
    ASSERT_EQ(logins.Attempt("master", "m").Outcome, TLoginOutcome::LoggedIn);

    server.Freeze();
    try {
        logins.Attempt("master", "m");
        ADD_FAILURE() << "a login went through a frozen server";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.ErrorCode(), TDBErrorCode::IOError) << e.Message();
        EXPECT_NE(e.Message().find("the server did not answer within 1.5 s"), std::string::npos)
            << e.Message();
    }
    try {
        TUsersTableFile another(accounts, std::string("t"));
        ADD_FAILURE() << "a table opened on a frozen server";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.ErrorCode(), TDBErrorCode::IOError) << e.Message();
        EXPECT_NE(e.Message().find("cannot connect to the server"), std::string::npos)
            << e.Message();
    }

    server.Thaw();
    EXPECT_EQ(logins.Attempt("master", "m").Outcome, TLoginOutcome::LoggedIn);
    EXPECT_EQ(TAuthenticator(TUsersTableFile(accounts, std::string("t")).Table())
                  .Attempt("master", "m")
                  .Outcome,
              TLoginOutcome::LoggedIn);
}

} // namespace
} // namespace gatehold::testing
