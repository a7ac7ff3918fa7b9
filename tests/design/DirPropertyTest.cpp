// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// The TableDir editor: a directory chooser, driven from the keyboard.

#include "DesignFixture.h"

#include <DirProperty.h>

#include <QCoreApplication>
#include <QDir>

namespace gatehold::testing {
namespace {

class DirPropertyTest : public DesignTest {
protected:
    void edit(DialogScript &person)
    {
        TDirProperty editor(*gatehold_, "TableDir");
        EXPECT_EQ(editor.GetAttributes(), TPropertyAttributes(paDialog));
        person.run([&] { editor.Edit(); });
        EXPECT_TRUE(person.completed()) << person.report().toStdString();
    }
};

// Cancelled: nothing changes, not even LastTableDir, which another component
// has moved on since.
TEST_F(DirPropertyTest, OpensAtTableDirOrElseAtTheProgramsDirectory)
{
    struct Case {
        const char *what;
        std::string tableDir;
        QString shown;
    };
    const QString program = QCoreApplication::applicationDirPath();
    const Case cases[] = {
        {"no TableDir", "", program},
        {"a TableDir that does not exist", dir("gone"), program},
        {"an existing TableDir", dir("d1"), QDir::cleanPath(QString::fromStdString(dir("d1")))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        gatehold_->SetTableDir(c.tableDir);
        gatehold_->SetTableName("users.db");
        const std::string opened = openTable();
        LastTableDir = dir("d2");
        DialogScript person;
        person.waitFor("SelectDirectory").check([&](QWidget *w) {
            EXPECT_EQ(ShownDirectory(w), c.shown);
        });
        person.type(QString::fromStdString(dir("d2"))).key(Qt::Key_Escape);
        edit(person);
        EXPECT_EQ(gatehold_->TableDir(), c.tableDir);
        EXPECT_EQ(LastTableDir, dir("d2"));
        EXPECT_EQ(openTable(), opened);
    }
}

// Confirmed: the directory is assigned with its trailing separator, which the
// component remembers in LastTableDir, and the table opens there.
TEST_F(DirPropertyTest, AConfirmedDirectoryIsAssignedAndTheTableReopensThere)
{
    struct Case {
        const char *what;
        std::string tableDir;
        std::string typed;
        std::string chosen;
        const char *opened;
    };
    std::string d1 = dir("d1");
    d1.pop_back(); // as a person may have typed it into the inspector
    const Case cases[] = {
        {"typed, from no TableDir", "", dir("d2"), dir("d2"), "d2 users"},
        {"typed, from another directory", dir("d1"), dir("d2"), dir("d2"), "d2 users"},
        {"the shown one as it is", d1, "", dir("d1"), "d1 users"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        gatehold_->SetTableDir(c.tableDir);
        gatehold_->SetTableName("users.db");
        DialogScript person;
        person.waitFor("SelectDirectory").type(QString::fromStdString(c.typed)).key(
            Qt::Key_Return);
        edit(person);
        EXPECT_EQ(gatehold_->TableDir(), c.chosen);
        EXPECT_EQ(LastTableDir, c.chosen);
        EXPECT_EQ(openTable(), c.opened);
        gatehold_->SetTableName("");
    }
}

} // namespace
} // namespace gatehold::testing
