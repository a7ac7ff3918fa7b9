// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// What Application does with the widgets library loaded: a request to end
// waits for a modal window's own loop, and an uncaught exception is shown in
// an error box: an engine error as what its code means, in the installed
// language, over the engine's own words.

#include <DialogScript.h>

#include <Application.h>
#include <DBErrors.h>
#include <Exceptions.h>
#include <Gateholdres.h>
#include <Translations.h>

#include <QCoreApplication>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <set>

namespace gatehold {
namespace {

using testing::DialogScript;
using testing::SeenMessageBox;

// A host may show a modal dialog of its own before its main loop starts; the
// request to end must outlive that loop.
TEST(Application, TerminateOutlivesAModalLoopThatRunsBeforeTheMainLoop)
{
    Application->Terminate();
    QDialog dialog;
    QTimer::singleShot(100, &dialog, [&] { dialog.done(QDialog::Accepted); });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted); // not ended by the request
    QCoreApplication::processEvents();
    QTimer::singleShot(5000, [] { QCoreApplication::exit(99); }); // watchdog
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

TEST(Application, DefaultHandlingShowsAnErrorBox)
{
    DialogScript person;
    person.answer(QMessageBox::Ok);
    person.run([] { Guarded([] { throw Exception("Could not open table users in /data/"); }); });
    ASSERT_TRUE(person.completed()) << person.report().toStdString();
    ASSERT_EQ(person.boxes().size(), 1u);
    EXPECT_EQ(person.boxes()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(person.boxes()[0].caption, "Error");
    EXPECT_EQ(person.boxes()[0].text, "Could not open table users in /data/");
    EXPECT_EQ(person.boxes()[0].detail, "");
}

// The box that Guarded shows for `e`, thrown as its own type, answered with OK.
template <class E>
SeenMessageBox ErrorBoxOf(const E &e)
{
    DialogScript person;
    person.answer(QMessageBox::Ok);
    person.run([&] { Guarded([&] { throw e; }); });
    EXPECT_TRUE(person.completed()) << person.report().toStdString();
    if (person.boxes().size() != 1u) {
        ADD_FAILURE() << person.boxes().size() << " boxes";
        return {};
    }
    return person.boxes()[0];
}

struct EngineErrorCase {
    const char *locale; // "" for none installed
    TDBErrorCode code;
    const char *said;    // the engine's or the server's words
    const char *caption;
    const char *text;    // what the box says, "" for the engine's words
};

void PrintTo(const EngineErrorCase &c, std::ostream *os)
{
    *os << (*c.locale ? c.locale : "English") << ' ' << int(c.code);
}

class EngineErrorBoxTest : public ::testing::TestWithParam<EngineErrorCase> {
protected:
    void TearDown() override { RemoveTranslator(); }
};

TEST_P(EngineErrorBoxTest, SaysWhatTheCodeMeansInTheInstalledLanguageOverTheEnginesWords)
{
    const EngineErrorCase &c = GetParam();
    if (*c.locale) {
        ASSERT_TRUE(InstallTranslator(QLocale(c.locale)));
    }
    const SeenMessageBox box = ErrorBoxOf(EDBEngineError(c.code, c.said));
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.caption, c.caption);
    if (*c.text) {
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.detail, c.said);
    } else {
        EXPECT_EQ(box.text, c.said);
        EXPECT_EQ(box.detail, "");
    }
    EXPECT_EQ(box.format, Qt::PlainText);
    EXPECT_EQ(box.detailFormat, Qt::PlainText); // a name in the server's words is never markup
}

INSTANTIATE_TEST_SUITE_P(
    Languages, EngineErrorBoxTest,
    ::testing::Values(
        EngineErrorCase{"", TDBErrorCode::RecordChanged,
                        "Table 'users.db': the row was changed by another user since it was read",
                        "Error", "The record was changed by another user since it was read"},
        EngineErrorCase{"", TDBErrorCode::AccessDenied,
                        "Table 'staff': ERROR:  only a person at level 0 may change the users"
                        " of <b>staff</b>",
                        "Error", "You are not allowed to make this change"},
        EngineErrorCase{"pt_BR", TDBErrorCode::AccessDenied,
                        "Table 'staff': ERROR:  only a person at level 0 may change the users"
                        " of staff",
                        "Erro", "Você não tem permissão para fazer esta alteração"},
        EngineErrorCase{"pt_BR", TDBErrorCode::RecordChanged,
                        "Table 'users.db': the row was changed by another user since it was read",
                        "Erro", "O registro foi alterado por outro usuário depois de lido"},
        EngineErrorCase{"de_DE", TDBErrorCode::LastAdministrator,
                        "Table 'staff' refuses the row: ERROR:  the last person at level 0 of"
                        " staff who can log in must stay",
                        "Fehler",
                        "Mindestens eine Person der Stufe 0, die sich anmelden kann, muss bleiben"},
        EngineErrorCase{"es_ES", TDBErrorCode::KeyViolation,
                        "Key violation in table 'users.db': UNIQUE constraint failed",
                        "Error", "Otro registro ya tiene este valor"},
        // A code this build does not know: the engine's words, as they come.
        EngineErrorCase{"pt_BR", static_cast<TDBErrorCode>(9999),
                        "Table 'users.db': something new", "Erro", ""}));

// Each code has a text of its own, with the engine's words under it.
TEST(EngineErrorBox, EveryCodeHasATextOfItsOwn)
{
    std::set<QString> texts;
    for (int code = int(TDBErrorCode::KeyViolation); code <= int(TDBErrorCode::ConnectionRefused);
         ++code) {
        SCOPED_TRACE(code);
        const SeenMessageBox box =
            ErrorBoxOf(EDBEngineError(static_cast<TDBErrorCode>(code), "the engine's words"));
        EXPECT_EQ(box.detail, "the engine's words");
        EXPECT_FALSE(box.text.isEmpty());
        EXPECT_TRUE(texts.insert(box.text).second) << box.text.toStdString();
    }
    EXPECT_EQ(texts.size(), std::size_t(SLastDBErrorString - SFirstDBErrorString + 1
                                        + SLastServerRefusalString - SFirstServerRefusalString + 1));
}

} // namespace
} // namespace gatehold
