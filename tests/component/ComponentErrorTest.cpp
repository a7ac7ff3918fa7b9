// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// What a failed call leaves in error() and errorString(), raised as an
// exception (the default) or, with raisesExceptions off, only recorded: each
// kind of failure reached for real, on real files and a server that is not
// there.

#include "GateholdFixture.h"

#include <Gateholdres.h>
#include <PasswordCipher.h>
#include <Strings.h>

#include <SharedPgServer.h>

#include <QSignalSpy>

#include <functional>
#include <string>
#include <vector>

namespace gatehold::testing {
namespace {

using Error = TGatehold::Error;

class ComponentErrorTest : public GateholdTest {
protected:
    using Step = std::function<void(TGatehold &)>;
    struct Case {
        const char *what;
        // The calls a program makes, in order; the last one fails.
        std::vector<Step> calls;
        Error expected;
        // What errorString() holds, each on its own: the table's name, the
        // cause in the person's language.
        std::vector<std::string> said;
    };

    std::vector<Case> cases()
    {
        const auto bindTo = [](const std::string &dir, const std::string &password,
                               const std::string &table) {
            return std::vector<Step>{
                [=](TGatehold &g) { g.SetTableDir(dir); },
                [=](TGatehold &g) { g.SetTablePassword(password); },
                [=](TGatehold &g) { g.SetTableName(table); },
                [](TGatehold &g) { g.OpenTable(); },
            };
        };
        const std::string nowhere = "postgresql:///users?host=/nonexistent-gatehold-socket-dir";
        // A server that answers, asked for a database it does not have.
        const std::string noDatabase = SharedPgServer().Uri("no_such_database");
        WriteFile(path("damaged.db"), std::string(4096, '\x5a'));
        holder_.SetDatabaseName("dbTaken");
        return {
            {"missing table", bindTo(location_, kTablePassword, "missing.db"),
             Error::TableNotFound, {"missing.db", LoadStr(SDBTableNotFound)}},
            {"damaged table", bindTo(location_, kTablePassword, "damaged.db"),
             Error::TableDamaged, {"damaged.db", LoadStr(SDBNotATable)}},
            {"wrong table password", bindTo(location_, "not-the-password", "users.db"),
             Error::WrongTablePassword, {"users.db", LoadStr(SDBInvalidPassword)}},
            {"server unreachable", bindTo(nowhere, kTablePassword, "users"),
             Error::ServerUnreachable, {"users", LoadStr(SDBIOError)}},
            {"server refusing", bindTo(noDatabase, kTablePassword, "users"),
             Error::ServerRefused, {"users", "no_such_database"}},
            {"a connection name another component has",
             {[](TGatehold &g) { g.SetDatabaseName("dbTaken"); }}, Error::InvalidSetting,
             {"dbTaken"}},
            {"table password too long",
             {[](TGatehold &g) { g.SetTablePassword(std::string(kMaxPasswordBytes + 1, 'p')); }},
             Error::InvalidSetting, {"256"}},
            {"no table name",
             {[&](TGatehold &g) { g.SetTableDir(location_); },
              [](TGatehold &g) { g.SetTablePassword(kTablePassword); },
              [](TGatehold &g) { g.OpenTable(); }},
             Error::InvalidSetting, {"TableName"}},
            {"administration before the table is open", {[](TGatehold &g) { g.UsersAdm(); }},
             Error::TableNotOpen, {"not open"}},
        };
    }

    TGatehold holder_; // holds a connection name
};

TEST_F(ComponentErrorTest, EachFailureIsRecordedRaisedOrNot)
{
    for (const bool raises : {true, false}) {
        for (const Case &c : cases()) {
            SCOPED_TRACE(std::string(c.what) + (raises ? ", raised" : ", recorded only"));
            TGatehold gatehold;
            gatehold.SetName("Gatehold1");
            EXPECT_TRUE(gatehold.raisesExceptions()) << "raising is the default";
            gatehold.setRaisesExceptions(raises);
            QSignalSpy occurred(&gatehold, &TGatehold::errorOccurred);
            // Up to the first call that fails, as a program that checks each.
            bool thrown = false;
            for (const Step &call : c.calls) {
                try {
                    call(gatehold);
                } catch (const Exception &) {
                    // The one each call's reference names (EGateholdError,
                    // EDatabaseError for a connection name).
                    thrown = true;
                }
                if (thrown || gatehold.error() != Error::NoError)
                    break;
            }
            EXPECT_EQ(thrown, raises);
            EXPECT_EQ(gatehold.error(), c.expected);
            ASSERT_EQ(occurred.count(), 1);
            EXPECT_EQ(occurred[0][0].value<TGatehold::Error>(), c.expected);
            const std::string text = gatehold.errorString().toStdString();
            for (const std::string &part : c.said)
                EXPECT_NE(text.find(part), std::string::npos) << text << " lacks " << part;
            // The next call that succeeds clears it.
            gatehold.SetDatabaseName("dbAfterwards");
            EXPECT_EQ(gatehold.error(), Error::NoError);
            EXPECT_TRUE(gatehold.errorString().isEmpty());
        }
    }
}

TEST_F(ComponentErrorTest, AFailedLoginReturnsFalseWithTheCauseWhenNotRaised)
{
    TGatehold gatehold;
    gatehold.setRaisesExceptions(false);
    bind(gatehold);
    gatehold.SetTablePassword("not-the-password");
    // The table password's check fails while the dialog shows, which closes
    // it: the person types nothing.
    DialogScript person;
    bool loggedIn = true;
    person.run([&] { loggedIn = gatehold.Login(); });
    EXPECT_FALSE(loggedIn);
    EXPECT_EQ(gatehold.error(), Error::WrongTablePassword);
    EXPECT_FALSE(gatehold.IsLoggedIn());

    // The right one, then a login cancelled: the person's answer, no error.
    gatehold.SetTablePassword(kTablePassword);
    DialogScript cancelled;
    cancelled.waitFor("Login").key(Qt::Key_Escape);
    EXPECT_FALSE(LoginAs(gatehold, cancelled));
    EXPECT_EQ(gatehold.error(), Error::NoError);
    DialogScript amy;
    typeLogin(amy, "amy", "pw-amy");
    EXPECT_TRUE(LoginAs(gatehold, amy));
    EXPECT_EQ(gatehold.error(), Error::NoError);
}

} // namespace
} // namespace gatehold::testing
