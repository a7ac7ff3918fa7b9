// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// The component as a Qt developer uses it: any QObject parent, setters in
// any order with a connection name of its own, signals for who is at the
// keyboard, and string properties through QObject::setProperty with QString.

#include "GateholdFixture.h"

#include <DBGrid.h>
#include <Session.h>
#include <Table.h>
#include <Usersadm.h>

#include <QMetaProperty>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <array>
#include <functional>
#include <set>

namespace gatehold::testing {
namespace {

using GateholdQt = GateholdTest;

TEST_F(GateholdQt, SettersWorkInAnyOrderAndEachComponentHasAConnectionOfItsOwn)
{
    using Setter = std::function<void(TGatehold &)>;
    struct Named {
        const char *name;
        Setter set;
    };
    std::array<Named, 3> setters = {{
        {"TableDir", [&](TGatehold &g) { g.SetTableDir(location_); }},
        {"TablePassword", [](TGatehold &g) { g.SetTablePassword(kTablePassword); }},
        {"TableName", [](TGatehold &g) { g.SetTableName("users.db"); }},
    }};
    std::sort(setters.begin(), setters.end(),
              [](const Named &a, const Named &b) { return std::string(a.name) < b.name; });
    // Every order of the three, all components alive at once, none given a
    // DatabaseName: each opens the table on a connection named for it alone.
    std::vector<std::unique_ptr<TGatehold>> components;
    std::set<std::string> names;
    do {
        std::string order;
        auto gatehold = std::make_unique<TGatehold>();
        for (const Named &setter : setters) {
            order += std::string(setter.name) + " ";
            setter.set(*gatehold);
        }
        SCOPED_TRACE(order);
        EXPECT_NO_THROW(gatehold->OpenTable());
        EXPECT_TRUE(usersTable(*gatehold).Active());
        EXPECT_EQ(Session->FindDatabase(gatehold->DatabaseName()),
                  gatehold->findChild<TDatabase *>());
        names.insert(gatehold->DatabaseName());
        components.push_back(std::move(gatehold));
    } while (std::next_permutation(setters.begin(), setters.end(), [](auto &a, auto &b) {
        return std::string(a.name) < b.name;
    }));
    EXPECT_EQ(components.size(), 6u);
    EXPECT_EQ(names.size(), components.size());

    // A DatabaseName set afterwards moves the component there; "" gives it a
    // name of its own again.
    TGatehold &last = *components.back();
    last.SetDatabaseName("dbChosen");
    EXPECT_NE(Session->FindDatabase("dbChosen"), nullptr);
    last.SetDatabaseName("");
    EXPECT_EQ(Session->FindDatabase("dbChosen"), nullptr);
    EXPECT_EQ(last.DatabaseName().rfind("TGatehold", 0), 0u) << last.DatabaseName();
    last.OpenTable();
    EXPECT_TRUE(usersTable(last).Active());
}

TEST_F(GateholdQt, AnyQObjectIsAParentThatDestroysIt)
{
    auto window = std::make_unique<QWidget>();
    QPointer<TGatehold> gatehold = new TGatehold(window.get());
    EXPECT_EQ(gatehold->parent(), window.get());
    EXPECT_EQ(gatehold->Owner(), nullptr); // a widget owns no components
    bind(*gatehold);
    DialogScript person;
    typeLogin(person, "amy", "pw-amy");
    EXPECT_TRUE(LoginAs(*gatehold, person));
    EXPECT_EQ(gatehold->CurrentUser().RealName, "Pond, Amy");

    // A component parent is its owner, as before.
    TDataModule module;
    auto *owned = new TGatehold(&module);
    EXPECT_EQ(owned->Owner(), &module);
    EXPECT_EQ(module.ComponentCount(), 1);

    window.reset();
    EXPECT_TRUE(gatehold.isNull());
}

TEST_F(GateholdQt, SignalsFollowLoginLogoutAndThePasswordChange)
{
    auto gatehold = bound();
    QSignalSpy in(gatehold.get(), &TGatehold::loggedIn);
    QSignalSpy out(gatehold.get(), &TGatehold::loggedOut);
    QSignalSpy user(gatehold.get(), &TGatehold::currentUserChanged);
    QSignalSpy password(gatehold.get(), &TGatehold::passwordChanged);
    // What a guarded function of each level answers, from -1 to 11.
    const auto levels = [&] {
        std::string open;
        for (int level = -1; level <= 11; ++level)
            open += gatehold->AccessLevelOK(level) ? '1' : '0';
        return open;
    };

    // Before any login: a person of the initial values, level 10.
    EXPECT_FALSE(gatehold->IsLoggedIn());
    EXPECT_EQ(levels(), "0000000000011");

    DialogScript refused; // a refused login signals nothing
    refused.waitFor("Login").key(Qt::Key_Escape);
    EXPECT_FALSE(LoginAs(*gatehold, refused));
    EXPECT_EQ(in.count() + user.count(), 0);

    DialogScript person;
    typeLogin(person, "amy", "pw-amy");
    ASSERT_TRUE(LoginAs(*gatehold, person));
    EXPECT_TRUE(gatehold->IsLoggedIn());
    EXPECT_EQ(in.count(), 1);
    EXPECT_EQ(user.count(), 1);
    EXPECT_EQ(levels(), "0000111111111");

    struct Change {
        const char *what;
        std::function<void(DialogScript &)> script;
        bool changed;
    };
    const Change changes[] = {
        {"cancelled", [](DialogScript &p) { p.waitFor("MudaPwd").key(Qt::Key_Escape); }, false},
        {"changed",
         [](DialogScript &p) { typeChange(p, "pw-amy", "new pass phrase").answer(QMessageBox::Ok); },
         true},
    };
    for (const Change &c : changes) {
        SCOPED_TRACE(c.what);
        const int before = password.count();
        DialogScript script;
        c.script(script);
        const bool result = script.run([&] { return gatehold->ChangeUserPassword(); });
        EXPECT_TRUE(script.completed()) << script.report().toStdString();
        EXPECT_EQ(result, c.changed);
        EXPECT_EQ(password.count() - before, c.changed ? 1 : 0);
    }

    gatehold->Logout();
    EXPECT_FALSE(gatehold->IsLoggedIn());
    EXPECT_EQ(out.count(), 1);
    EXPECT_EQ(user.count(), 2);
    EXPECT_EQ(gatehold->CurrentUser().UserName, "");
    EXPECT_EQ(levels(), "0000000000000"); // nobody until the next login
    gatehold->Logout();                   // nobody to log out
    EXPECT_EQ(out.count(), 1);

    DialogScript again;
    typeLogin(again, "zed", "zz");
    ASSERT_TRUE(LoginAs(*gatehold, again));
    EXPECT_EQ(in.count(), 2);
    EXPECT_EQ(levels(), "0000000000011");
}

TEST_F(GateholdQt, StringPropertiesTakeAndGiveQStringAndNotifyEachChange)
{
    TGatehold gatehold;
    // Bound to the fixture's table as it goes, so that every setter succeeds.
    struct Case {
        const char *property;
        QString value;
        std::function<std::string()> held;
    };
    const Case cases[] = {
        {"DatabaseName", QStringLiteral("dbGr\u00fcn"), [&] { return gatehold.DatabaseName(); }},
        {"TableDir", QString::fromStdString(location_), [&] { return gatehold.TableDir(); }},
        {"TablePassword", QString::fromStdString(kTablePassword),
         [&] { return gatehold.GetTablePassword(); }},
        {"TableName", "users.db", [&] { return gatehold.TableName(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.property);
        const QMetaObject &meta = *gatehold.metaObject();
        const QMetaProperty property = meta.property(meta.indexOfProperty(c.property));
        ASSERT_TRUE(property.hasNotifySignal());
        QSignalSpy notified(&gatehold,
                            ("2" + property.notifySignal().methodSignature()).constData());
        EXPECT_TRUE(gatehold.setProperty(c.property, c.value));
        EXPECT_TRUE(gatehold.setProperty(c.property, c.value)); // held already: no signal
        EXPECT_EQ(notified.count(), 1);
        EXPECT_EQ(c.held(), c.value.toStdString());
        EXPECT_EQ(gatehold.property(c.property).toString(), c.value);
        EXPECT_EQ(gatehold.property(c.property).value<QString>(), c.value);
    }
    gatehold.OpenTable();
    EXPECT_TRUE(usersTable(gatehold).Active());

    // The switches notify too.
    for (const char *property : {"UseAppDir", "AutoLogin"}) {
        SCOPED_TRACE(property);
        const QMetaObject &meta = *gatehold.metaObject();
        QSignalSpy notified(
            &gatehold,
            ("2" + meta.property(meta.indexOfProperty(property)).notifySignal().methodSignature())
                .constData());
        EXPECT_TRUE(gatehold.setProperty(property, true));
        EXPECT_TRUE(gatehold.setProperty(property, true));
        EXPECT_TRUE(gatehold.property(property).toBool());
        EXPECT_EQ(notified.count(), 1);
    }
}

// An administrator changes passwords in the administration window while
// amy is logged in: a change of hers is her password change as much as her
// own, and her own change then asks for the password the administrator set.
using GateholdQtEngines = GateholdEngineTest;

TEST_P(GateholdQtEngines, AnAdministratorsChangeOfTheUsersPasswordIsAPasswordChange)
{
    auto gatehold = loggedIn("amy", "pw-amy");
    QSignalSpy password(gatehold.get(), &TGatehold::passwordChanged);
    QSignalSpy user(gatehold.get(), &TGatehold::currentUserChanged);
    struct Case {
        const char *row;         // whose password the administrator changes
        const char *newPassword; // nullptr: he starts a change and drops it
        int told; // passwordChanged signals
        const char *hers; // what the own change then takes as her old password
        const char *mine; // and the one she chooses
    };
    const Case cases[] = {
        {"carl", "Green door 17", 0, "pw-amy", "Blue kettle 41"},
        {"amy", nullptr, 0, "Blue kettle 41", "Blue kettle 42"},
        {"amy", "Red lamp 29", 1, "Red lamp 29", "Blue kettle 43"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.row) + " " + (c.newPassword ? c.newPassword : "(dropped)"));
        const int before = password.count();
        DialogScript admin;
        admin.waitFor("UsersAdministration").check([&](QWidget *) {
            TDBGrid *grid = UsersAdministration->DBGrid1;
            const QAbstractItemModel *model = grid->model();
            for (int r = 0; r < model->rowCount(); ++r)
                if (model->index(r, 0).data().toString() == c.row)
                    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                                      grid->visualRect(model->index(r, 1)).center());
        });
        admin.click("sbChangeData").click("btnChangePassword");
        if (c.newPassword)
            admin.type(c.newPassword).click("btnChangePassword").answer(QMessageBox::Ok);
        else
            admin.type("half").key(Qt::Key_Escape).answer(QMessageBox::Yes);
        admin.waitFor("UsersAdministration").click("sbExit");
        admin.run([&] { gatehold->UsersAdm(); });
        EXPECT_TRUE(admin.completed()) << admin.report().toStdString();
        EXPECT_EQ(password.count() - before, c.told);
        EXPECT_EQ(user.count(), 0) << "she is who she was";

        // Her own change takes the password she has now, and only that.
        DialogScript own;
        typeChange(own, c.hers, c.mine).answer(QMessageBox::Ok);
        EXPECT_TRUE(own.run([&] { return gatehold->ChangeUserPassword(); }));
        EXPECT_TRUE(own.completed()) << own.report().toStdString();
    }
    EXPECT_EQ(gatehold->CurrentUser().Password, "Blue kettle 43");
}

INSTANTIATE_TEST_SUITE_P(Engines, GateholdQtEngines,
                         ::testing::Values(Engine::File, Engine::Server), EngineName);

} // namespace
} // namespace gatehold::testing
