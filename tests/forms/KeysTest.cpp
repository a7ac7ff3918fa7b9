// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// F1 in each window, and "?" in the administration window: the window's keys
// in a message box, in the installed language, for a person who never hovers
// over a control to read its tooltip. Every step is a key press, but the one
// click on "?".

#include "GateholdFixture.h"

#include <Chngpwd.h>
#include <DBGrid.h>
#include <Login.h>
#include <Newuser.h>
#include <Translations.h>
#include <Usersadm.h>

#include <QApplication>
#include <QKeySequence>
#include <QToolButton>

#include <string>
#include <vector>

namespace gatehold::testing {
namespace {

QString Keys(QKeyCombination keys)
{
    return QKeySequence(keys).toString(QKeySequence::NativeText);
}

struct Language {
    const char *locale; // "" for the string table's English
    const char *heading;
    std::vector<std::string> everyWindow; // Enter, Tab, Shift+Tab, Escape, F1
    std::vector<std::string> administration; // New User, Ctrl+Tab, Ctrl+S, Escape
};

const Language kLanguages[] = {
    {"",
     "The keys of this window:",
     {"to the next field; on a button, presses it", "to the next field", "to the previous field",
      "cancels and closes the window", "shows this list of keys"},
     {"New User", "turns to the other page", "saves the row being edited",
      "saves the row being edited and closes the window"}},
    {"de",
     "Die Tasten dieses Fensters:",
     {"zum nächsten Feld; auf einer Schaltfläche drückt sie sie", "zum nächsten Feld",
      "zum vorigen Feld", "bricht ab und schließt das Fenster", "zeigt diese Liste der Tasten"},
     {"Neuer Benutzer", "wechselt zur anderen Seite", "speichert die bearbeitete Zeile",
      "speichert die bearbeitete Zeile und schließt das Fenster"}},
};

// The lines of a list of keys, after its heading.
std::vector<std::string> Lines(const QString &text)
{
    std::vector<std::string> lines;
    const QStringList all = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < all.size(); ++i)
        lines.push_back(all[i].toStdString());
    return lines;
}

class KeysTest : public GateholdTest {
protected:
    // F1 in the control that has the focus as the dialog opens; Enter
    // closes the list, and the focus is where it was.
    SeenMessageBox F1In(TForm &dialog)
    {
        DialogScript person;
        QWidget *first = nullptr;
        person.waitFor(dialog.objectName()).check([&](QWidget *) {
            first = QApplication::focusWidget();
        });
        person.key(Qt::Key_F1).answerWithKey(Qt::Key_Return).waitFor(dialog.objectName());
        person.check([&](QWidget *) { EXPECT_EQ(QApplication::focusWidget(), first); });
        person.key(Qt::Key_Escape);
        EXPECT_EQ(person.run([&] { return dialog.ShowModal(); }), mrCancel);
        EXPECT_TRUE(person.completed()) << person.report().toStdString();
        EXPECT_EQ(person.boxes().size(), 1u);
        return person.boxes().empty() ? SeenMessageBox{} : person.boxes()[0];
    }
};

TEST_F(KeysTest, F1ListsEachWindowsKeysInTheInstalledLanguage)
{
    for (const Language &language : kLanguages) {
        SCOPED_TRACE(*language.locale ? language.locale : "en");
        if (*language.locale) {
            ASSERT_TRUE(InstallTranslator(QLocale(QString::fromLatin1(language.locale))));
        }
        const std::vector<QString> everyWindowKeys = {
            Keys(Qt::Key_Enter), Keys(Qt::Key_Tab),
            Keys(QKeyCombination(Qt::ShiftModifier, Qt::Key_Tab)), Keys(Qt::Key_Escape),
            Keys(Qt::Key_F1)};
        std::vector<std::string> dialogLines;
        for (std::size_t i = 0; i < everyWindowKeys.size(); ++i)
            dialogLines.push_back(everyWindowKeys[i].toStdString() + ": "
                                  + language.everyWindow[i]);

        TLogin login;
        TMudaPwd change;
        TNewUser newUser;
        for (TForm *dialog : std::initializer_list<TForm *>{&login, &change, &newUser}) {
            SCOPED_TRACE(dialog->objectName().toStdString());
            const SeenMessageBox box = F1In(*dialog);
            EXPECT_EQ(box.icon, QMessageBox::Information);
            EXPECT_EQ(box.text.section(QLatin1Char('\n'), 0, 0).toStdString(), language.heading);
            EXPECT_EQ(Lines(box.text), dialogLines);
        }

        // The administration window: its commands first, then its pages' keys
        // and Ctrl+S, then every window's, Escape saving first. F1 from the
        // grid, then "?".
        auto gatehold = bound();
        gatehold->OpenTable();
        DialogScript person;
        person.waitFor("UsersAdministration").key(Qt::Key_Tab).check([](QWidget *) {
            EXPECT_EQ(QApplication::focusWidget(), UsersAdministration->DBGrid1);
        });
        person.key(Qt::Key_F1).answerWithKey(Qt::Key_Return).waitFor("UsersAdministration");
        person.check([](QWidget *) {
            EXPECT_EQ(QApplication::focusWidget(), UsersAdministration->DBGrid1);
            EXPECT_EQ(UsersAdministration->sbKeys->text(), "?");
            EXPECT_FALSE(UsersAdministration->sbKeys->accessibleName().isEmpty());
        });
        person.click("sbKeys").answerWithKey(Qt::Key_Return).waitFor("UsersAdministration");
        person.key(Qt::Key_Escape);
        person.run([&] { gatehold->UsersAdm(); });
        EXPECT_TRUE(person.completed()) << person.report().toStdString();
        ASSERT_EQ(person.boxes().size(), 2u);
        EXPECT_EQ(person.boxes()[0].text, person.boxes()[1].text);
        const std::vector<std::string> lines = Lines(person.boxes()[0].text);
        ASSERT_EQ(lines.size(), 5u + 2u + 5u);
        EXPECT_EQ(lines[0], Keys(QKeyCombination(Qt::ControlModifier, Qt::Key_N)).toStdString()
                                + ": " + language.administration[0]);
        EXPECT_EQ(lines[5], (Keys(QKeyCombination(Qt::ControlModifier, Qt::Key_Tab)) + ", "
                             + Keys(QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier,
                                                    Qt::Key_Tab)))
                                    .toStdString()
                                + ": " + language.administration[1]);
        EXPECT_EQ(lines[6], Keys(QKeyCombination(Qt::ControlModifier, Qt::Key_S)).toStdString()
                                + ": " + language.administration[2]);
        std::vector<std::string> common(lines.begin() + 7, lines.end());
        std::vector<std::string> expected = dialogLines;
        expected[3] = everyWindowKeys[3].toStdString() + ": " + language.administration[3];
        EXPECT_EQ(common, expected);
        RemoveTranslator();
    }
}

} // namespace
} // namespace gatehold::testing
