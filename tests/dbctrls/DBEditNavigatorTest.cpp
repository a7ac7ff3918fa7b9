// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// The bound edit and the navigator over a real users table.

#include "DBControlsFixture.h"

#include <DBEdit.h>
#include <DBNavigator.h>

#include <QToolButton>

using namespace gatehold;
using namespace gatehold::testing;

namespace {

// Places edits bound to the fixture's data source in the shared window, each on a row of its own.
class DBEditTest : public DBControlsTest {
protected:
    TDBEdit *edit(const char *field)
    {
        // Parented to the window, which owns the edit and deletes it along with itself in
        // TearDown.
        auto *e = new TDBEdit(window_.get());
        e->SetDataSource(&source_);
        e->SetDataField(field);
        // The child count already includes this edit, so the first edit lands at y 30, the next at
        // 60, and so on.
        e->setGeometry(0, 30 * int(window_->children().size()), 200, 24);
        return e;
    }
};

TEST_F(DBEditTest, ShowsItsFieldOfTheCurrentRowAndTypingEditsTheRow)
{
    // Under the User Name index "Bob" sorts before "amy", so the cursor starts on Bob and Next
    // reaches amy.
    open(SampleUsers());
    TDBEdit *name = edit("User Name");
    TDBEdit *id = edit("UserId");
    TDBEdit *password = edit("Password");
    // Set before the window is shown, so the edit shows the mask and never the field's value.
    password->SetMaskText("******");
    show();

    EXPECT_EQ(name->text(), "Bob");
    EXPECT_EQ(password->text(), "******");
    table_->Next();
    EXPECT_EQ(name->text(), "amy");
    const QString amyId = id->text();
    EXPECT_FALSE(amyId.isEmpty());

    name->setFocus();
    QTest::keyClick(name, Qt::Key_End);
    QTest::keyClicks(name, "2");
    EXPECT_EQ(table_->State(), dsEdit);
    EXPECT_EQ(current(), "amy2");
    EXPECT_EQ(name->text(), "amy2");
    // "amy" plus the typed "2" leaves the cursor after the fourth character.
    EXPECT_EQ(name->cursorPosition(), 4) << "writing the field does not move the cursor";
    table_->Post();
    EXPECT_EQ(current(), "amy2");

    // Typing is refused where it cannot be written.
    for (TDBEdit *e : {id, password}) {
        SCOPED_TRACE(e->DataField());
        e->setFocus();
        QTest::keyClicks(e, "99");
        // The ID and the masked password both refuse keys, so the table never leaves browse state
        // and neither edit's text changes.
        EXPECT_EQ(table_->State(), dsBrowse);
    }
    EXPECT_EQ(id->text(), amyId);
    EXPECT_EQ(password->text(), "******");

    // With auto-edit off, a key in browse state cannot start an edit and is dropped.
    source_.SetAutoEdit(false);
    name->setFocus();
    QTest::keyClicks(name, "x");
    EXPECT_EQ(table_->State(), dsBrowse);
    EXPECT_EQ(name->text(), "amy2") << "a refused key leaves the row's value shown";

    table_->Close();
    EXPECT_EQ(name->text(), "");
    EXPECT_TRUE(name->isReadOnly());
}

TEST_F(DBEditTest, BytesOfABlobFieldShowOneCharacterEach)
{
    // The length is passed because the value holds a NUL byte; Latin-1 maps each of the four bytes
    // to one character.
    std::vector<UserRow> rows = {{"eve", "Eve", 3, std::string("\x01\xff\x00z", 4)}};
    open(rows);
    TDBEdit *password = edit("Password");
    show();
    EXPECT_EQ(password->text(), QString::fromLatin1("\x01\xff\x00z", 4));
}

class DBNavigatorTest : public DBControlsTest {
protected:
    void build()
    {
        navigator_ = new TDBNavigator(window_.get());
        navigator_->setGeometry(9, 9, 136, 24);
        navigator_->SetDataSource(&source_);
        show();
    }
    // Which of First, Prior, Next, Last are enabled.
    std::string enabled() const
    {
        // Builds one digit per button, for example "0011" on the first of several rows.
        std::string s;
        for (TNavigateBtn b : {nbFirst, nbPrior, nbNext, nbLast})
            s += navigator_->Button(b)->isEnabled() ? "1" : "0";
        return s;
    }
    void click(TNavigateBtn b) { QTest::mouseClick(navigator_->Button(b), Qt::LeftButton); }

    TDBNavigator *navigator_ = nullptr;
};

TEST_F(DBNavigatorTest, MovesTheCursorAndIsEnabledAsThePositionAllows)
{
    open(SampleUsers());
    build();
    EXPECT_EQ(enabled(), "0011");
    click(nbNext);
    EXPECT_EQ(current(), "amy");
    EXPECT_EQ(enabled(), "1111");
    click(nbLast);
    EXPECT_EQ(current(), "zed");
    EXPECT_EQ(enabled(), "1100");
    click(nbPrior);
    EXPECT_EQ(current(), "master");
    click(nbFirst);
    EXPECT_EQ(current(), "Bob");
    EXPECT_EQ(enabled(), "0011");

    table_->SetFilter("[User Name]='amy'");
    table_->SetFiltered(true);
    EXPECT_EQ(enabled(), "0000") << "one row: nowhere to go";
    table_->SetFilter("[User Name]='nobody'");
    EXPECT_EQ(enabled(), "0000");
    // A closed table disables every button, as an empty one does, and none of these changes
    // reports an error.
    table_->Close();
    EXPECT_EQ(enabled(), "0000");
    EXPECT_TRUE(errors_.empty());
}

TEST_F(DBNavigatorTest, AMoveThatCannotPostIsReportedAndTheRowStays)
{
    open(SampleUsers());
    build();
    table_->Edit();
    // The name is already used, so the post that the Next click attempts fails; the failure
    // reaches the application's handler, and the row stays in edit with the cursor on the first
    // record.
    table_->FieldByName("User Name").SetAsString("zed"); // taken
    click(nbNext);
    EXPECT_EQ(errors_.size(), 1u);
    EXPECT_EQ(table_->State(), dsEdit);
    EXPECT_EQ(table_->RecNo(), 1);
}

} // namespace
