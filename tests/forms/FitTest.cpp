// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// Each form as shown, with the texts of the showing, at the default font and
// at a large one: no caption is cut off, and the form is as large as its
// design at the default font and larger when its texts need it.

#include "GateholdFixture.h"

#include <Pictures.h>
#include <Translations.h>

#include <Chngpwd.h>
#include <DBEdit.h>
#include <DBGrid.h>
#include <DBNavigator.h>
#include <Login.h>
#include <Newuser.h>
#include <Usersadm.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace gatehold::testing {
namespace {

std::string Describe(const QSize &s)
{
    return std::to_string(s.width()) + "x" + std::to_string(s.height());
}

bool Smaller(const QSize &has, const QSize &needs)
{
    return has.width() < needs.width() || has.height() < needs.height();
}

// What of the window a person would see cut off, one line each: a caption
// smaller than it needs or reaching out of the window, a tab narrower than
// its title, a grid column narrower than its title.
std::vector<std::string> Cut(QWidget *window)
{
    std::vector<std::string> cut;
    const auto name = [](const QWidget *w) {
        return (w->objectName().isEmpty() ? std::string(w->metaObject()->className())
                                          : w->objectName().toStdString());
    };
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window) || !w->isVisible())
            continue;
        const bool caption = qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w)
                             || qobject_cast<QComboBox *>(w) || qobject_cast<QTabBar *>(w);
        if (caption) {
            if (Smaller(w->size(), w->sizeHint()))
                cut.push_back(name(w) + " " + Describe(w->size()) + " < "
                              + Describe(w->sizeHint()));
            const QRect inWindow(w->mapTo(window, QPoint(0, 0)), w->size());
            if (!window->rect().contains(inWindow))
                cut.push_back(name(w) + " out of the window");
        }
        if (auto *bar = qobject_cast<QTabBar *>(w)) {
            const int space = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
            for (int i = 0; i < bar->count(); ++i) {
                const QString text = QString(bar->tabText(i)).remove('&');
                if (bar->tabRect(i).width() < bar->fontMetrics().horizontalAdvance(text) + space)
                    cut.push_back("tab " + text.toStdString());
            }
        }
        if (auto *grid = qobject_cast<TDBGrid *>(w)) {
            const QHeaderView *titles = grid->horizontalHeader();
            for (int c = 0; c < grid->ColumnCount(); ++c)
                if (titles->sectionSize(c) < titles->sectionSizeHint(c))
                    cut.push_back("column " + grid->Columns(c).TitleCaption.toStdString() + " "
                                  + std::to_string(titles->sectionSize(c)) + " < "
                                  + std::to_string(titles->sectionSizeHint(c)));
        }
    }
    // Named controls side by side in one container do not cover each other.
    std::vector<QWidget *> named;
    for (QWidget *w : window->findChildren<QWidget *>())
        if (w->isVisible() && !w->objectName().isEmpty() && !w->objectName().startsWith("qt_"))
            named.push_back(w);
    for (std::size_t i = 0; i < named.size(); ++i)
        for (std::size_t j = i + 1; j < named.size(); ++j)
            if (named[i]->parentWidget() == named[j]->parentWidget()
                && named[i]->geometry().intersects(named[j]->geometry()))
                cut.push_back(name(named[i]) + " covers " + name(named[j]));
    return cut;
}

// The application's font for one test, at a point size; the default one back
// afterwards.
class AppFont {
public:
    explicit AppFont(int pointSize) : saved_(QApplication::font())
    {
        if (pointSize > 0) {
            QFont font = saved_;
            font.setPointSize(pointSize);
            QApplication::setFont(font);
        }
    }
    ~AppFont() { QApplication::setFont(saved_); }
    AppFont(const AppFont &) = delete;
    AppFont &operator=(const AppFont &) = delete;

private:
    QFont saved_;
};

// The texts of a locale for one test: "" is the string table's own English;
// any other is the library's catalog for it, removed at the end.
class Texts {
public:
    explicit Texts(const char *locale)
    {
        if (*locale) {
            EXPECT_TRUE(InstallTranslator(QLocale(QString::fromLatin1(locale)))) << locale;
        }
    }
    ~Texts() { RemoveTranslator(); }
    Texts(const Texts &) = delete;
    Texts &operator=(const Texts &) = delete;
};

struct Form;

class FormFitTest : public GateholdTest {
protected:
    // Runs `probe` at each point of interest of every form, under each locale.
    void EachShowing(
        const std::function<void(const Form &f, TForm &form, const std::string &where)> &probe);

    // Shows the form as the component or a person does, runs `probe` on it
    // at each point of interest (the page shown, or a step taken) and closes it.
    using Probe = std::function<void(TForm &form, const std::string &where)>;

    void showDialog(TForm &form, const Probe &probe)
    {
        DialogScript person;
        person.waitFor(form.objectName()).check([&](QWidget *) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            probe(form, "shown");
        });
        person.key(Qt::Key_Escape);
        person.run([&] { return form.ShowModal(); });
        EXPECT_TRUE(person.completed()) << person.report().toStdString();
    }

    void showAdministration(const Probe &probe)
    {
        auto gatehold = bound();
        gatehold->OpenTable();
        DialogScript person;
        person.waitFor("UsersAdministration").check([&](QWidget *) {
            // What the first paint shows: a layout request posted by the
            // showing may still wait when the window is first seen (a busy
            // machine), and the paint would come after it.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            probe(*UsersAdministration, "list");
            QTabBar *bar = UsersAdministration->pc->tabBar();
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
        });
        person.check([&](QWidget *) {
            EXPECT_EQ(UsersAdministration->pc->currentWidget(),
                      UsersAdministration->tbshtUsersData);
            // The page just shown is laid out by a posted request, which
            // comes before its first paint but may come after this step.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            probe(*UsersAdministration, "data");
        });
        // The new password's label, edit and eye show, and the button's text
        // changes.
        person.click("btnChangePassword").check([&](QWidget *) {
            EXPECT_TRUE(UsersAdministration->edtNovaSenha->isVisible());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            probe(*UsersAdministration, "new password");
        });
        person.key(Qt::Key_Escape).answer(QMessageBox::Yes).waitFor("UsersAdministration");
        person.click("sbExit");
        person.run([&] { gatehold->UsersAdm(); });
        EXPECT_TRUE(person.completed()) << person.report().toStdString();
    }

    void show(const std::string &form, const Probe &probe)
    {
        if (form == "Login") {
            TLogin dialog;
            showDialog(dialog, probe);
        } else if (form == "MudaPwd") {
            TMudaPwd dialog;
            showDialog(dialog, probe);
        } else if (form == "NewUser") {
            TNewUser dialog;
            showDialog(dialog, probe);
        } else {
            showAdministration(probe);
        }
    }
};

struct Form {
    const char *name;
    QSize designed;
};

const Form kForms[] = {
    {"Login", {234, 139}},
    {"MudaPwd", {246, 184}},
    {"NewUser", {238, 228}},
    {"UsersAdministration", {624, 448}},
};

// The locales whose texts every form must hold; "" is the string table's.
const char *const kLocales[] = {"", "pt_BR", "de", "es"};

void FormFitTest::EachShowing(
    const std::function<void(const Form &f, TForm &form, const std::string &where)> &probe)
{
    for (const char *locale : kLocales) {
        const Texts texts(locale);
        for (const Form &f : kForms) {
            SCOPED_TRACE(std::string(f.name) + " " + locale);
            int probes = 0;
            show(f.name, [&](TForm &form, const std::string &where) {
                SCOPED_TRACE(where);
                ++probes;
                probe(f, form, where);
            });
            EXPECT_GT(probes, 0);
        }
    }
}

// The screen the tests run on: the offscreen platform's own, or the one of
// its configuration file, named screen-WIDTHxHEIGHTxSCALE.json (device pixels).
void CheckScreen(const TForm &form)
{
    static const QRegularExpression named(QStringLiteral("screen-(\\d+)x(\\d+)x(\\d+)\\.json"));
    const QRegularExpressionMatch match = named.match(qEnvironmentVariable("QT_QPA_PLATFORM"));
    if (!match.hasMatch())
        return;
    const QScreen *screen = form.screen();
    const int scale = match.captured(3).toInt();
    EXPECT_EQ(form.devicePixelRatio(), scale);
    EXPECT_EQ(screen->size() * scale, QSize(match.captured(1).toInt(), match.captured(2).toInt()));
}

// Window managers draw a title in the application's font, bold at most,
// beside up to three buttons, each about a line high.
int TitleWidth(const TForm &form)
{
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics title(bold);
    return title.horizontalAdvance(form.windowTitle()) + 3 * title.height();
}

// The whole window, its frame too, on the screen it opened on.
void CheckOnScreen(const TForm &form)
{
    const QRect screen = form.screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(form.frameGeometry()))
        << Describe(form.frameGeometry().size()) << " at " << form.frameGeometry().x() << ","
        << form.frameGeometry().y() << " on " << Describe(screen.size());
}

TEST_F(FormFitTest, AtTheDefaultFontEachFormHasItsDesignedSizeOrWhatItsTextsNeed)
{
    EachShowing([](const Form &f, TForm &form, const std::string &) {
        CheckScreen(form);
        EXPECT_EQ(Cut(&form), std::vector<std::string>{});
        EXPECT_FALSE(Smaller(form.size(), f.designed)) << Describe(form.size());
        CheckOnScreen(form);
        // Only what the texts need is added: the controls' in height, and
        // the title's in width.
        const QSize needs = f.designed.expandedTo(form.layout()->totalMinimumSize());
        EXPECT_EQ(form.height(), needs.height());
        EXPECT_GE(form.width(), needs.width());
        EXPECT_GE(form.width(), TitleWidth(form)) << form.windowTitle().toStdString();
        EXPECT_EQ(form.minimumSize(), form.maximumSize());
    });
}

TEST_F(FormFitTest, AtALargeFontEachFormGrowsAndCutsNothingOff)
{
    const AppFont large(16);
    EachShowing([](const Form &f, TForm &form, const std::string &where) {
        EXPECT_EQ(form.font().pointSize(), 16);
        EXPECT_EQ(Cut(&form), std::vector<std::string>{});
        // Larger than designed; the administration window's grid
        // takes what height its pages need less.
        EXPECT_FALSE(Smaller(form.size(), f.designed)) << Describe(form.size());
        CheckOnScreen(form);
        // Wider than designed; the administration window on a screen too
        // narrow for its toolbar at this size lays it out in two rows.
        if (form.objectName() == "UsersAdministration"
            && UsersAdministration->sbExit->y() > UsersAdministration->sbNewUser->y()) {
            EXPECT_EQ(UsersAdministration->sbDeleteUser->x(), UsersAdministration->sbNewUser->x());
        } else {
            EXPECT_GT(form.width(), f.designed.width());
        }
        EXPECT_EQ(form.minimumSize(), form.maximumSize());
        EXPECT_EQ(form.size(), form.minimumSize());
        // Centred for the size its texts need, not for the designed one, as
        // it opens (a new password's edit shown later widens it in place).
        const QRect screen = form.screen()->availableGeometry();
        if (!form.parentWidget() && where != "new password") {
            EXPECT_LE((form.frameGeometry().center() - screen.center()).manhattanLength(),
                      2);
        }
        const QString file = form.objectName().toLower() + "-"
                             + QString::fromStdString(where).replace(' ', '-') + "-16pt.png";
        KeepPicture(form.grab().toImage(), file, {1, 1}, 50);
    });
}

// The administration window at the default font, as designed: the toolbar's
// six buttons in a row over the pages; on the list, the navigator and the
// index over the grid; on the data page, each label over its edit, at the
// edits' designed widths, and the new password beside its button.
TEST_F(FormFitTest, TheAdministrationWindowKeepsItsDesignedOrder)
{
    const auto above = [](const QWidget *top, const QWidget *below) {
        EXPECT_LE(top->mapTo(top->window(), QPoint(0, top->height())).y(),
                  below->mapTo(below->window(), QPoint(0, 0)).y())
            << top->objectName().toStdString() << " over " << below->objectName().toStdString();
    };
    const auto before = [](const QWidget *left, const QWidget *right) {
        EXPECT_LE(left->mapTo(left->window(), QPoint(left->width(), 0)).x(),
                  right->mapTo(right->window(), QPoint(0, 0)).x())
            << left->objectName().toStdString() << " before " << right->objectName().toStdString();
    };
    int probes = 0;
    show("UsersAdministration", [&](TForm &form, const std::string &where) {
        SCOPED_TRACE(where);
        ++probes;
        TUsersAdministration &w = *UsersAdministration;
        EXPECT_EQ(form.size(), QSize(624, 448));
        EXPECT_FALSE(form.testAttribute(Qt::WA_SetFont));
        const QWidget *previous = nullptr;
        for (const QWidget *button : {w.sbNewUser, w.sbChangeData, w.sbChangeAccess,
                                      w.sbDeleteUser, w.sbAccessLevels, w.sbExit}) {
            EXPECT_GE(button->width(), 103) << button->objectName().toStdString();
            if (previous) {
                before(previous, button);
                EXPECT_EQ(previous->y(), button->y());
            }
            previous = button;
        }
        above(w.ToolBar, w.pc);
        if (where == "list") {
            above(w.Panel1, w.DBGrid1);
            EXPECT_EQ(w.DBNavigator1->size(), QSize(136, 24));
            before(w.DBNavigator1, w.lblIndex);
            above(w.lblIndex, w.cbIndice);
            EXPECT_EQ(w.lblIndex->x(), w.cbIndice->x());
            EXPECT_GE(w.cbIndice->width(), 145);
            return;
        }
        const struct {
            QLabel *label;
            QWidget *edit;
            int width;
        } rows[] = {{w.lblUserName, w.DBEdit1, 85},
                    {w.lblRealName, w.DBEdit2, 244},
                    {w.lblPassword, w.DBEdit3, 85},
                    {w.lblId, w.DBEdit4, 64},
                    {w.lblAccessLevel, w.cbAccessLevels, 145}};
        previous = nullptr;
        for (const auto &row : rows) {
            above(row.label, row.edit);
            EXPECT_EQ(row.label->x(), row.edit->x()) << row.label->objectName().toStdString();
            EXPECT_EQ(row.edit->width(), row.width) << row.edit->objectName().toStdString();
            if (previous)
                above(previous, row.label);
            previous = row.edit;
        }
        before(w.DBEdit3, w.btnChangePassword);
        EXPECT_EQ(w.DBEdit3->y(), w.btnChangePassword->y());
        if (where == "new password") {
            EXPECT_EQ(w.edtNovaSenha->width(), 121);
            above(w.lblNewPassword, w.edtNovaSenha);
            EXPECT_EQ(w.lblNewPassword->x(), w.edtNovaSenha->x());
            before(w.btnChangePassword, w.edtNovaSenha);
            before(w.edtNovaSenha, w.sbRevealPassword);
            EXPECT_LE(w.sbRevealPassword->x() - (w.edtNovaSenha->x() + w.edtNovaSenha->width()), 4);
        }
    });
    EXPECT_EQ(probes, 3);
}

// The font changing while a form shows: the form follows it both ways.
TEST_F(FormFitTest, AFontChangeWhileShownResizesTheForm)
{
    const QFont normal = QApplication::font();
    QFont large = normal;
    large.setPointSize(16);
    TLogin dialog;
    DialogScript person;
    QSize before, after;
    person.waitFor("Login").check([&](QWidget *) {
        before = dialog.size();
        QApplication::setFont(large);
    });
    person.check([&](QWidget *) {
        after = dialog.size();
        EXPECT_EQ(Cut(&dialog), std::vector<std::string>{});
        QApplication::setFont(normal);
    });
    person.check([&](QWidget *) { EXPECT_EQ(dialog.size(), before); });
    person.key(Qt::Key_Escape);
    person.run([&] { return dialog.ShowModal(); });
    QApplication::setFont(normal);
    EXPECT_TRUE(person.completed()) << person.report().toStdString();
    EXPECT_EQ(before, QSize(234, 139));
    EXPECT_GT(after.width(), before.width());
    EXPECT_GT(after.height(), before.height());
}

} // namespace
} // namespace gatehold::testing
