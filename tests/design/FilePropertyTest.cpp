// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// The TableName editor: a dialog that chooses a table file, driven from the
// keyboard.

#include "DesignFixture.h"

#include <FileProperty.h>

#include <QComboBox>
#include <QDir>

namespace gatehold::testing {
namespace {

// Normalizes a directory with QDir::cleanPath so it compares equal to the directory the dialog
// shows whatever separators the fixture's dir() returns; a trailing separator, as in "d1/", is
// dropped.
QString Native(const std::string &directory)
{
    return QDir::cleanPath(QString::fromStdString(directory));
}

class FilePropertyTest : public DesignTest {
protected:
    // Each call builds a fresh TFileProperty on the current gatehold_ and checks that it offers
    // only a dialog. It then runs Edit() while the script drives the dialog, and fails with the
    // script's report if any scripted step did not take place.
    void edit(DialogScript &person)
    {
        TFileProperty editor(*gatehold_, "TableName");
        EXPECT_EQ(editor.GetAttributes(), TPropertyAttributes(paDialog));
        person.run([&] { editor.Edit(); });
        EXPECT_TRUE(person.completed()) << person.report().toStdString();
    }
};

// The dialog's starting directory comes from LastTableDir, which SetTableDir also sets, as
// StringPropertyTest shows; the file name field starts at TableName.
TEST_F(FilePropertyTest, OpensInLastTableDirOnTheCurrentNameAndTakesOnlyExistingTables)
{
    gatehold_->SetTableDir(dir("d1"));
    gatehold_->SetTableName("users.db");
    DialogScript person;
    person.waitFor("OpenDialog").check([&](QWidget *w) {
        EXPECT_EQ(w->windowTitle(), "Select Users Table");
        EXPECT_EQ(ShownDirectory(w), Native(dir("d1")));
        EXPECT_EQ(FileNameText(w), "users.db");
        EXPECT_EQ(w->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"))->currentText(),
                  "Paradox files (*.db)");
    });
    // A file that is not there is refused by the dialog itself.
    person.key(Qt::Key_A, Qt::ControlModifier).type("missing.db").key(Qt::Key_Return);
    // Answering the warning leaves the dialog open; Escape then cancels it, so neither TableName
    // nor the open table changes.
    person.answer(QMessageBox::Ok).waitFor("OpenDialog").key(Qt::Key_Escape);
    edit(person);
    // Exactly one box, and a warning, so the missing file was refused once and nothing else was
    // reported.
    ASSERT_EQ(person.boxes().size(), 1u);
    EXPECT_EQ(person.boxes()[0].icon, QMessageBox::Warning);
    EXPECT_EQ(gatehold_->TableName(), "users.db");
    EXPECT_EQ(openTable(), "d1 users");
}

// Each case edits TableName once, typing a full path and confirming it (or
// cancelling), then opens the editor again to see where it starts.
TEST_F(FilePropertyTest, AChosenFilesDirectoryBecomesLastTableDirBeforeItsNameIsAssigned)
{
    // One edit: the state set before it, the path typed, whether it is confirmed, and the state
    // expected afterwards.
    struct Case {
        const char *what;
        bool useAppDir;
        std::string tableDir, tableName, lastTableDir; // before
        std::string typed;
        bool confirm;
        std::string newTableDir, newTableName, newLastTableDir;
        // What openTable() reports afterwards, such as "d2 staff" or "closed".
        const char *opened;
    };
    const std::string d1 = dir("d1"), d2 = dir("d2");
    // Choosing d2/staff.db from d1/users.db moves TableDir, TableName and LastTableDir to
    // d2/staff.db. Choosing d2/users.db only moves LastTableDir to d2: TableDir stays d1 and "d1
    // users" stays open.
    const Case cases[] = {
        {"cancelled", false, d1, "users.db", d2, d2 + "staff.db", false, //
         d1, "users.db", d2, "d1 users"},
        {"a first table", false, "", "", "", d2 + "users.db", true, //
         d2, "users.db", d2, "d2 users"},
        {"another name in another directory", false, d1, "users.db", d1, d2 + "staff.db", true,
         d2, "staff.db", d2, "d2 staff"},
        {"the same name in another directory", false, d1, "users.db", d1, d2 + "users.db", true,
         d1, "users.db", d2, "d1 users"},
        {"the program's directory is used", true, "data/", "", d1, d2 + "staff.db", true, //
         "data/", "staff.db", d2, "closed"},
    };
    // Taken once so that each case can check that editing left the process's current directory as
    // it was.
    const QString workingDir = QDir::currentPath();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new component per case, so no directory, name or open table carries over from the case
        // before.
        delete gatehold_;
        gatehold_ = new TGatehold(&form_);
        gatehold_->SetTablePassword("s3cret");
        gatehold_->SetUseAppDir(c.useAppDir);
        gatehold_->SetTableDir(c.tableDir);
        gatehold_->SetTableName(c.tableName);
        // LastTableDir is not part of the component, so making a new TGatehold does not reset it;
        // each case assigns it.
        LastTableDir = c.lastTableDir;

        DialogScript person;
        // Ctrl+A selects the name field's text so that the typed full path replaces it.
        person.waitFor("OpenDialog").key(Qt::Key_A, Qt::ControlModifier).type(
            QString::fromStdString(c.typed));
        person.key(c.confirm ? Qt::Key_Return : Qt::Key_Escape);
        edit(person);
        EXPECT_EQ(gatehold_->TableDir(), c.newTableDir);
        EXPECT_EQ(gatehold_->TableName(), c.newTableName);
        EXPECT_EQ(LastTableDir, c.newLastTableDir);
        EXPECT_EQ(openTable(), c.opened);
        EXPECT_EQ(QDir::currentPath(), workingDir);

        // Reopening shows where the next edit starts. In "the same name in another directory" it
        // opens in d2 although TableDir is still d1.
        DialogScript again;
        again.waitFor("OpenDialog").check([&](QWidget *w) {
            EXPECT_EQ(ShownDirectory(w), Native(c.newLastTableDir));
            EXPECT_EQ(FileNameText(w), QString::fromStdString(c.newTableName));
        });
        again.key(Qt::Key_Escape);
        edit(again);
    }
}

} // namespace
} // namespace gatehold::testing
