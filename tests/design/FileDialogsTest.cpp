// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// The directory chooser and the file-open dialog, on Qt's own file dialog,
// driven from the keyboard: a path typed into the file name, Enter or Escape.

#include <DialogScript.h>

#include <OpenDialog.h>
#include <SelectDirectory.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace gatehold::testing {
namespace {

QFileDialog &AsFileDialog(QWidget *window)
{
    // Throwing ends the check with a clear message rather than dereferencing a null pointer when
    // the window is not Qt's file dialog.
    auto *dialog = qobject_cast<QFileDialog *>(window);
    if (!dialog)
        throw std::logic_error("not a file dialog");
    return *dialog;
}

QString FileNameText(QWidget *window)
{
    // Relies on Qt's own file dialog naming its file name field "fileNameEdit"; there is no null
    // check.
    return window->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
}

// A temporary directory holding a/users.db, a/sub/ and b/staff.db.
class FileDialogsTest : public ::testing::Test {
protected:
    // Each QFile is opened for writing only to create an empty file; it closes when f goes out of
    // scope.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        QDir root(dir_.path());
        ASSERT_TRUE(root.mkdir("a") && root.mkdir("a/sub") && root.mkdir("b"));
        for (const char *file : {"a/users.db", "b/staff.db"}) {
            QFile f(root.filePath(file));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    }

    std::string path(const std::string &name = "") const
    {
        // An empty name gives the root with a trailing separator, so path() is "<root>/" and
        // path("b/") is "<root>/b/".
        return dir_.path().toStdString() + "/" + name;
    }
    QString qpath(const std::string &name = "") const { return QString::fromStdString(path(name)); }
    bool exists(const std::string &name) const { return QFileInfo::exists(qpath(name)); }

    QTemporaryDir dir_;
};

// --- SelectDirectory --------------------------------------------------------

using SelectDirectoryTest = FileDialogsTest;

// Runs SelectDirectory while the script plays its keys, and returns what SelectDirectory returned;
// directory is both the start and the result.
bool Choose(DialogScript &person, std::string &directory, TSelectDirOpts options = {})
{
    const bool chosen = person.run([&] { return SelectDirectory(directory, options, 0); });
    EXPECT_TRUE(person.completed()) << person.report().toStdString();
    return chosen;
}

TEST_F(SelectDirectoryTest, ConfirmsTheShownOrTheTypedDirectoryWithOneTrailingSeparator)
{
    struct Case {
        const char *what;
        std::string start, typed, chosen;
    };
    // Each start is relative to the root; the last case starts at the root itself, so typing "b"
    // resolves to "<root>/b/".
    const Case cases[] = {
        {"nothing typed", "a", "", "a/"},
        {"nothing typed, the start with its separator", "a/", "", "a/"},
        {"a full path", "a", path("b"), "b/"},
        {"a full path with its separator", "a", path("b/"), "b/"},
        {"a full path through the shown directory", "a", path("a/sub"), "a/sub/"},
        {"a name in the shown directory", "", "b", "b/"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string directory = path(c.start);
        DialogScript person;
        // Before any key is sent, the chooser must show the start directory and be in directory
        // mode.
        person.waitFor("SelectDirectory").check([&](QWidget *w) {
            EXPECT_EQ(AsFileDialog(w).directory().absolutePath(),
                      QDir(qpath(c.start)).absolutePath());
            EXPECT_EQ(AsFileDialog(w).fileMode(), QFileDialog::Directory);
        });
        // An empty typed string sends no text, so Enter confirms the shown directory.
        person.type(QString::fromStdString(c.typed)).key(Qt::Key_Return);
        EXPECT_TRUE(Choose(person, directory));
        EXPECT_EQ(directory, path(c.chosen));
    }
}

TEST_F(SelectDirectoryTest, EscapeLeavesTheDirectoryAsItWas)
{
    // Escape returns false with or without text typed into the file name.
    for (const std::string typed : {"", "b"}) {
        SCOPED_TRACE("typed: " + typed);
        std::string directory = path("a");
        DialogScript person;
        person.waitFor("SelectDirectory").type(QString::fromStdString(typed)).key(Qt::Key_Escape);
        EXPECT_FALSE(Choose(person, directory));
        EXPECT_EQ(directory, path("a"));
    }
}

// A directory that does not exist, typed and confirmed: what each set of
// options makes of it.
TEST_F(SelectDirectoryTest, ANewDirectoryNeedsAllowCreateAndIsMadeOnlyWithPerformCreate)
{
    struct Case {
        const char *what;
        TSelectDirOpts options;
        // Scripts whatever follows Enter: message box answers and, when refused, the Escape that
        // closes the still-open chooser.
        std::function<void(DialogScript &)> answer; // after Enter
        bool chosen;
        bool made;
        // The icon of the one message box expected, or nullopt when none should appear.
        std::optional<QMessageBox::Icon> box;
    };
    const auto refuse = [](DialogScript &p) {
        // After the warning is dismissed the chooser is still open, so it must be escaped for
        // SelectDirectory to return.
        p.answer(QMessageBox::Ok).waitFor("SelectDirectory").key(Qt::Key_Escape);
    };
    const auto no = [](DialogScript &p) {
        p.answer(QMessageBox::No).waitFor("SelectDirectory").key(Qt::Key_Escape);
    };
    // Answering Yes ends the chooser, so nothing more is scripted.
    const auto yes = [](DialogScript &p) { p.answer(QMessageBox::Yes); };
    const auto nothing = [](DialogScript &) {};
    const Case cases[] = {
        {"no options", {}, refuse, false, false, QMessageBox::Warning},
        {"perform create alone", sdPerformCreate, refuse, false, false, QMessageBox::Warning},
        {"allow create", sdAllowCreate, nothing, true, false, std::nullopt},
        {"allow and perform create", sdAllowCreate | sdPerformCreate, nothing, true, true,
         std::nullopt},
        {"prompt, answered No", sdAllowCreate | sdPrompt, no, false, false, QMessageBox::Question},
        {"prompt, answered Yes", sdAllowCreate | sdPrompt, yes, true, false,
         QMessageBox::Question},
        {"prompt and perform create, answered Yes", sdAllowCreate | sdPrompt | sdPerformCreate,
         yes, true, true, QMessageBox::Question},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the new directory so each case starts without it, whatever the previous case
        // made.
        QDir(qpath("new")).removeRecursively();
        std::string directory = path("a");
        DialogScript person;
        person.waitFor("SelectDirectory").check([&](QWidget *w) {
            // The chooser's own button for a new directory.
            const auto *newFolder = w->findChild<QToolButton *>(QStringLiteral("newFolderButton"));
            // The new folder button is enabled exactly when sdAllowCreate is set.
            EXPECT_EQ(newFolder->isEnabled(), c.options.testFlag(sdAllowCreate));
        });
        person.type(qpath("new")).key(Qt::Key_Return);
        c.answer(person);
        EXPECT_EQ(Choose(person, directory, c.options), c.chosen);
        // With sdAllowCreate alone the missing path is returned but not made; only sdPerformCreate
        // also creates it on disk.
        EXPECT_EQ(directory, c.chosen ? path("new/") : path("a"));
        EXPECT_EQ(exists("new"), c.made);
        // ASSERT stops the case before boxes()[0] is read when the count is wrong.
        ASSERT_EQ(person.boxes().size(), c.box ? 1u : 0u);
        if (c.box) {
            EXPECT_EQ(person.boxes()[0].icon, *c.box);
            if (*c.box == QMessageBox::Question) {
                EXPECT_EQ(person.boxes()[0].text,
                          "The directory " + qpath("new") + " does not exist. Create it?");
            }
        }
    }
}

// --- TOpenDialog ------------------------------------------------------------

class OpenDialogTest : public FileDialogsTest {
protected:
    // Restores the process's current directory, which Execute changes unless ofNoChangeDir is set.
    void TearDown() override { QDir::setCurrent(startDir_); }

    bool execute(TOpenDialog &dialog, DialogScript &person)
    {
        const bool chosen = person.run([&] { return dialog.Execute(); });
        EXPECT_TRUE(person.completed()) << person.report().toStdString();
        return chosen;
    }

    // Captured when the fixture is constructed, before any test body changes the current
    // directory.
    const QString startDir_ = QDir::currentPath();
};

TEST_F(OpenDialogTest, OpensWithItsTitleInitialDirectoryFileNameAndFilter)
{
    TOpenDialog dialog;
    dialog.SetTitle("Pick a table");
    dialog.SetInitialDir(path("b"));
    dialog.SetFileName("staff.db");
    // The filter is description|patterns pairs, with patterns split on ";", so the first pair
    // becomes "Tables (*.db) (*.db *.DB)".
    dialog.SetFilter("Tables (*.db)|*.db;*.DB|All files|*");
    DialogScript person;
    person.waitFor("OpenDialog").check([&](QWidget *w) {
        QFileDialog &shown = AsFileDialog(w);
        EXPECT_EQ(shown.windowTitle(), "Pick a table");
        EXPECT_EQ(shown.directory().absolutePath(), qpath("b"));
        EXPECT_EQ(FileNameText(w), "staff.db");
        const auto *types = w->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        ASSERT_EQ(types->count(), 2);
        EXPECT_EQ(types->itemText(0), "Tables (*.db)");
        EXPECT_EQ(types->itemText(1), "All files");
        EXPECT_EQ(shown.nameFilters(),
                  QStringList({"Tables (*.db) (*.db *.DB)", "All files (*)"}));
    });
    person.key(Qt::Key_Escape);
    EXPECT_FALSE(execute(dialog, person));
    // Cancelling leaves the preset file name untouched.
    EXPECT_EQ(dialog.FileName(), "staff.db");
}

TEST_F(OpenDialogTest, TheMustExistOptionsDecideWhatCanBeChosen)
{
    struct Case {
        const char *what;
        TOpenOptions options;
        std::string typed;
        std::string chosen; // "" when the dialog refuses and is cancelled
    };
    const TOpenOptions file = ofFileMustExist, dir = ofPathMustExist;
    const Case cases[] = {
        {"an existing file by its full path", file, path("a/users.db"), "a/users.db"},
        {"a full path through the shown directory", file, path("b/staff.db"), "b/staff.db"},
        {"an existing file by its name", file, "staff.db", "b/staff.db"},
        {"the preselected name", file, "", "b/staff.db"},
        {"a missing file", file, "new.db", ""},
        {"a missing file where the path must exist", dir, "new.db", "b/new.db"},
        {"a missing directory where the path must exist", dir, "none/new.db", ""},
        {"a missing directory, nothing required", {}, "none/new.db", "b/none/new.db"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TOpenDialog dialog;
        // ofNoChangeDir keeps the current directory fixed, so relative names always resolve
        // against the shown directory b.
        dialog.SetOptions(c.options | ofNoChangeDir);
        dialog.SetInitialDir(path("b"));
        dialog.SetFileName("staff.db");
        DialogScript person;
        person.waitFor("OpenDialog");
        if (!c.typed.empty())
            person.key(Qt::Key_A, Qt::ControlModifier).type(QString::fromStdString(c.typed));
        person.key(Qt::Key_Return);
        if (c.chosen.empty())
            person.answer(QMessageBox::Ok).waitFor("OpenDialog").key(Qt::Key_Escape);
        EXPECT_EQ(execute(dialog, person), !c.chosen.empty());
        // For example, "new.db" with ofFileMustExist is refused, so FileName stays "staff.db";
        // with only ofPathMustExist it becomes "<root>/b/new.db".
        EXPECT_EQ(dialog.FileName(), c.chosen.empty() ? "staff.db" : path(c.chosen));
        EXPECT_EQ(person.boxes().size(), c.chosen.empty() ? 1u : 0u);
    }
}

TEST_F(OpenDialogTest, AChoiceBecomesTheCurrentDirectoryUnlessNoChangeDir)
{
    for (const bool noChangeDir : {false, true}) {
        SCOPED_TRACE(noChangeDir ? "ofNoChangeDir" : "without ofNoChangeDir");
        // Starting each case in b makes a move to the chosen file's directory a visible.
        ASSERT_TRUE(QDir::setCurrent(qpath("b")));
        TOpenDialog dialog;
        if (noChangeDir)
            dialog.SetOptions(dialog.Options() | ofNoChangeDir);
        DialogScript person;
        person.waitFor("OpenDialog").type(qpath("a/users.db")).key(Qt::Key_Return);
        EXPECT_TRUE(execute(dialog, person));
        // Without ofNoChangeDir the current directory becomes the directory holding the chosen
        // file, here a.
        EXPECT_EQ(QDir::currentPath(), noChangeDir ? qpath("b") : qpath("a"));
    }
}

TEST_F(OpenDialogTest, OnlyASizableDialogCanBeResized)
{
    for (const bool sizable : {true, false}) {
        SCOPED_TRACE(sizable ? "ofEnableSizing" : "without ofEnableSizing");
        TOpenDialog dialog;
        // Sizing is on by default, so only the false case has to clear it.
        EXPECT_TRUE(dialog.Options().testFlag(ofEnableSizing)); // the default
        if (!sizable)
            dialog.SetOptions(dialog.Options() & ~TOpenOptions(ofEnableSizing));
        DialogScript person;
        person.waitFor("OpenDialog").check([&](QWidget *w) {
            // A dialog that cannot be resized has its minimum size equal to its maximum.
            EXPECT_EQ(w->minimumSize() != w->maximumSize(), sizable);
            EXPECT_EQ(AsFileDialog(w).isSizeGripEnabled(), sizable);
        });
        person.key(Qt::Key_Escape);
        EXPECT_FALSE(execute(dialog, person));
    }
}

} // namespace
} // namespace gatehold::testing
