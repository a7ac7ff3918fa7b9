// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// Where the focus is shows, on every control that can hold it and however it
// got there (Enter, a command's key), in each look the tests use: the
// default style, and Fusion on a light and on a dark palette. A read-only
// edit looks read-only. "Shows" is told by pictures: the control drawn with
// the focus differs from the same control drawn without it.

#include "GateholdFixture.h"

#include <DBEdit.h>
#include <DBGrid.h>
#include <Newuser.h>
#include <Pictures.h>
#include <Usersadm.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTabWidget>

#include <functional>
#include <string>

namespace gatehold::testing {
namespace {

struct Look {
    const char *name;
    const char *style; // "" for the tests' default
    bool dark;
};

const Look kLooks[] = {
    {"the default style", "", false},
    {"Fusion, light", "Fusion", false},
    {"Fusion, dark", "Fusion", true},
};

// The application's style and palette for one look; the tests' own back
// afterwards.
class InLook {
public:
    explicit InLook(const Look &look)
        : style_(QApplication::style()->name()), palette_(QApplication::palette())
    {
        if (*look.style)
            QApplication::setStyle(QStyleFactory::create(QString::fromLatin1(look.style)));
        if (look.dark)
            QApplication::setPalette(DarkPalette());
    }
    ~InLook()
    {
        QApplication::setPalette(palette_);
        QApplication::setStyle(QStyleFactory::create(style_));
    }
    InLook(const InLook &) = delete;
    InLook &operator=(const InLook &) = delete;

private:
    QString style_;
    QPalette palette_;
};

QImage Picture(QWidget *w)
{
    return w->grab().toImage();
}

class FocusTest : public GateholdTest {};

// The new-user dialog: Enter in the last edit moves the focus to OK, which
// then shows it.
TEST_F(FocusTest, OkReachedByEnterShowsTheFocus)
{
    for (const Look &look : kLooks) {
        SCOPED_TRACE(look.name);
        const InLook in(look);
        TNewUser dialog;
        QImage without, with;
        DialogScript person;
        person.waitFor("NewUser").check([&](QWidget *) {
            ASSERT_FALSE(dialog.OKBtn->hasFocus());
            without = Picture(dialog.OKBtn);
        });
        person.type("dora").key(Qt::Key_Return).type("Dora Day").key(Qt::Key_Return);
        person.type("pw").key(Qt::Key_Return).type("pw").key(Qt::Key_Return);
        person.check([&](QWidget *) {
            ASSERT_TRUE(dialog.OKBtn->hasFocus());
            with = Picture(dialog.OKBtn);
        });
        person.key(Qt::Key_Escape);
        person.run([&] { return dialog.ShowModal(); });
        EXPECT_TRUE(person.completed()) << person.report().toStdString();
        EXPECT_NE(with, without);
    }
}

// The administration window: the grid reached by Tab, the level box reached
// by Change Access's key; and the read-only "Code" on the window's colour
// where an edit that takes typing has an edit's.
TEST_F(FocusTest, TheGridAndTheLevelBoxShowTheFocusAndCodeLooksReadOnly)
{
    for (const Look &look : kLooks) {
        SCOPED_TRACE(look.name);
        const InLook in(look);
        auto gatehold = bound();
        gatehold->OpenTable();
        QImage grid[2], level[2];
        DialogScript person;
        person.waitFor("UsersAdministration").check([&](QWidget *) {
            grid[0] = Picture(UsersAdministration->DBGrid1);
        });
        person.key(Qt::Key_Tab).check([&](QWidget *) {
            ASSERT_TRUE(UsersAdministration->DBGrid1->hasFocus());
            grid[1] = Picture(UsersAdministration->DBGrid1);
        });
        person.key(Qt::Key_L, Qt::ControlModifier).check([&](QWidget *) {
            TUsersAdministration &w = *UsersAdministration;
            ASSERT_TRUE(w.cbAccessLevels->hasFocus());
            level[1] = Picture(w.cbAccessLevels);
            // The edit's own background, left of its text and clear of its frame.
            const auto background = [](QWidget *edit) {
                const QImage image = Picture(edit);
                return QColor(image.pixel(image.width() - 4 * int(image.devicePixelRatio()),
                                          image.height() / 2));
            };
            const QColor window = w.palette().color(QPalette::Window);
            EXPECT_TRUE(w.DBEdit4->isReadOnly());
            EXPECT_FALSE(w.DBEdit2->isReadOnly());
            EXPECT_EQ(background(w.DBEdit4), window) << background(w.DBEdit4).name().toStdString();
            EXPECT_NE(background(w.DBEdit2), window) << background(w.DBEdit2).name().toStdString();
            w.DBEdit2->setFocus(Qt::TabFocusReason);
            level[0] = Picture(w.cbAccessLevels);
        });
        person.key(Qt::Key_Escape);
        person.run([&] { gatehold->UsersAdm(); });
        EXPECT_TRUE(person.completed()) << person.report().toStdString();
        EXPECT_NE(grid[1], grid[0]);
        EXPECT_NE(level[1], level[0]);
    }
}

} // namespace
} // namespace gatehold::testing
