// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// A login on a table file in a program that does not link libpq itself: the
// library maps libpq (and what it pulls in) only once a server is named.

#include <DialogScript.h>
#include <Gatehold.h>
#include <ServerUri.h>
#include <TableFile.h>
#include <UsersTableFile.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace gatehold::testing {
namespace {

bool LibpqMapped()
{
    QFile maps("/proc/self/maps");
    EXPECT_TRUE(maps.open(QIODevice::ReadOnly));
    return maps.readAll().contains("/libpq.so");
}

TEST(LibpqOnDemand, AFileTableLoginLeavesItUnloadedAndAServerUriLoadsIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string directory = dir.path().toStdString();
    CreateUsersTable(directory + "/users.db", std::string("s3cret"),
                     {{"amy", "Pond, Amy", "pw-amy", 3}}, TKdfLimit::Min);

    TGatehold gatehold;
    gatehold.SetName("Gatehold1");
    gatehold.SetDatabaseName("dbNoLibpq");
    gatehold.SetTableDir(directory);
    gatehold.SetTablePassword("s3cret");
    gatehold.SetTableName("users.db");
    DialogScript person;
    person.waitFor("Login").type("amy").key(Qt::Key_Return).type("pw-amy").key(Qt::Key_Return);
    EXPECT_TRUE(person.run([&] { return gatehold.Login(); }));
    EXPECT_TRUE(person.completed()) << person.report().toStdString();
    EXPECT_EQ(gatehold.CurrentUser().UserName, "amy");
    EXPECT_FALSE(LibpqMapped());

    // The first server URI is read by libpq itself, which is loaded then.
    EXPECT_TRUE(IsServerUriReadable("postgresql://localhost/somewhere"));
    EXPECT_TRUE(LibpqMapped());
}

} // namespace
} // namespace gatehold::testing
