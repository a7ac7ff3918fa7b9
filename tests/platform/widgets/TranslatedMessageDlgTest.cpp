// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include <DialogScript.h>

#include <Dialogs.h>
#include <Gateholdres.h>
#include <Strings.h>
#include <Translations.h>

#include <gtest/gtest.h>

namespace gatehold {
namespace {

using testing::DialogScript;
using SB = QMessageBox::StandardButton;

// One translated box: an empty locale keeps the untranslated texts, and buttonTexts lists the
// expected labels in shown order, with their & accelerator marks.
struct TranslatedBoxCase {
    const char *locale; // "" for none installed
    TMsgDlgType type;
    TMsgDlgButtons buttons;
    SB press;
    const char *caption;
    std::vector<QString> buttonTexts;
    TModalResult result;
};

void PrintTo(const TranslatedBoxCase &c, std::ostream *os)
{
    *os << (*c.locale ? c.locale : "English") << ' ' << c.caption;
}

class TranslatedMessageDlgTest : public ::testing::TestWithParam<TranslatedBoxCase> {
protected:
    // Runs even when an ASSERT ends a case early, so a catalog never leaks into the next case or
    // test.
    void TearDown() override { RemoveTranslator(); }
};

TEST_P(TranslatedMessageDlgTest, CaptionAndButtonsSpeakTheInstalledLanguage)
{
    const TranslatedBoxCase &c = GetParam();
    if (*c.locale) {
        // A catalog that cannot be installed stops the case at once, instead of checking English
        // texts against a translated row.
        ASSERT_TRUE(InstallTranslator(QLocale(c.locale)));
    }
    DialogScript person;
    person.answer(c.press);
    const TModalResult result =
        person.run([&] { return MessageDlg("Texto", c.type, c.buttons, 0); });
    ASSERT_TRUE(person.completed()) << person.report().toStdString();
    EXPECT_EQ(result, c.result);
    ASSERT_EQ(person.boxes().size(), 1u);
    EXPECT_EQ(person.boxes()[0].caption.toStdString(), c.caption);
    // The labels compare with their accelerator marks, so "&Sim" and "Sim" count as different.
    EXPECT_EQ(person.boxes()[0].buttonTexts, c.buttonTexts);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, TranslatedMessageDlgTest,
    ::testing::Values(
        // With no catalog the texts are Qt's own English ones.
        TranslatedBoxCase{"", mtConfirmation, {mbYes, mbNo, mbCancel}, SB::Cancel, "Confirm",
                          {"&Yes", "&No", "Cancel"}, mrCancel},
        TranslatedBoxCase{"", mtInformation, {mbOK}, SB::Ok, "Information", {"OK"}, mrOk},
        TranslatedBoxCase{"pt_BR", mtWarning, {mbOK}, SB::Ok, "Aviso", {"OK"}, mrOk},
        TranslatedBoxCase{"pt_BR", mtError, {mbOK, mbCancel}, SB::Cancel, "Erro",
                          {"OK", "Cancelar"}, mrCancel},
        TranslatedBoxCase{"pt_BR", mtConfirmation, {mbYes, mbNo}, SB::Yes, "Confirmação",
                          {"&Sim", "&Não"}, mrYes},
        TranslatedBoxCase{"pt_BR", mtInformation, {mbOK}, SB::Ok, "Informação", {"OK"}, mrOk},
        TranslatedBoxCase{"de_DE", mtConfirmation, {mbYes, mbNo}, SB::No, "Bestätigung",
                          {"&Ja", "&Nein"}, mrNo},
        TranslatedBoxCase{"es_ES", mtWarning, {mbOK, mbCancel}, SB::Ok, "Advertencia",
                          {"Aceptar", "Cancelar"}, mrOk}));

// The accelerators of the translated buttons answer a question from the
// keyboard, as the English "&Yes" and "&No" do.
TEST(TranslatedMessageDlg, AButtonsLetterInTheInstalledLanguageAnswers)
{
    struct Case {
        const char *locale;
        Qt::Key key;
        TModalResult result;
    };
    // Each letter is the accelerator of a translated label: pt_BR's &Sim and &Não give S and N,
    // de_DE's &Ja and &Nein give J and N.
    for (const Case &c : {Case{"pt_BR", Qt::Key_S, mrYes}, Case{"pt_BR", Qt::Key_N, mrNo},
                          Case{"de_DE", Qt::Key_J, mrYes}, Case{"de_DE", Qt::Key_N, mrNo},
                          Case{"es_ES", Qt::Key_S, mrYes}}) {
        // Qt's letter keys have the codes of the uppercase ASCII letters, so the trace reads as,
        // for example, "de_DE J".
        SCOPED_TRACE(std::string(c.locale) + " " + char(c.key));
        ASSERT_TRUE(InstallTranslator(QLocale(c.locale)));
        DialogScript person;
        person.answerWithKey(c.key);
        const TModalResult result =
            person.run([] { return MessageDlg("?", mtConfirmation, {mbYes, mbNo}, 0); });
        EXPECT_TRUE(person.completed()) << person.report().toStdString();
        EXPECT_EQ(result, c.result);
    }
    RemoveTranslator();
}

// A caption or button text the application put in the table is what the box
// shows, catalog or not.
TEST(TranslatedMessageDlg, TheApplicationsOwnTextsShowAsGiven)
{
    ASSERT_TRUE(InstallTranslator(QLocale("de_DE")));
    const std::string caption = LoadStr(SMsgWarning);
    const std::string ok = LoadStr(SMsgOk);
    // Proves the catalog is in effect before the table is overridden, so the box's texts below
    // cannot come from the catalog.
    ASSERT_EQ(caption, "Warnung");
    RegisterString(SMsgWarning, "Achtung");
    RegisterString(SMsgOk, "Verstanden");
    DialogScript person;
    person.answer(SB::Ok);
    person.run([] { return MessageDlg("Text", mtWarning, {mbOK}, 0); });
    // Put back as the table had them (in English: what LoadStr translates).
    RegisterString(SMsgWarning, "Warning");
    RegisterString(SMsgOk, "OK");
    RemoveTranslator();
    ASSERT_TRUE(person.completed()) << person.report().toStdString();
    ASSERT_EQ(person.boxes().size(), 1u);
    EXPECT_EQ(person.boxes()[0].caption, "Achtung");
    EXPECT_EQ(person.boxes()[0].buttonTexts, std::vector<QString>{"Verstanden"});
    // With the catalog removed and the entries restored, LoadStr gives the table's English text
    // again.
    EXPECT_EQ(LoadStr(SMsgWarning), "Warning");
}

} // namespace
} // namespace gatehold
