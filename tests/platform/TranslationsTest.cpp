// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include <Gateholdres.h>
#include <Strings.h>
#include <Translations.h>

#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace gatehold {
namespace {

// Every id of the string table, range by range.
std::vector<int> tableIds()
{
    std::vector<int> ids;
    for (const auto &[first, last] : {std::pair{SFirstString, SLastString},
                                      std::pair{SFirstLockoutString, SLastLockoutString},
                                      std::pair{SFirstAccessString, SLastAccessString},
                                      std::pair{SFirstDBErrorString, SLastDBErrorString},
                                      std::pair{SFirstAdmRefusalString, SLastAdmRefusalString},
                                      std::pair{SFirstServerRefusalString, SLastServerRefusalString},
                                      std::pair{SFirstPasswordPolicyString, SLastPasswordPolicyString},
                                      std::pair{SFirstSignOnString, SLastSignOnString}})
        for (int id = first; id <= last; ++id)
            ids.push_back(id);
    return ids;
}

std::map<int, std::string> englishTable()
{
    std::map<int, std::string> english;
    for (int id : tableIds())
        english[id] = LoadStr(id);
    return english;
}

long countOf(const std::string &text, const std::string &mark)
{
    long n = 0;
    for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + mark.size()))
        ++n;
    return n;
}

// Each test starts and ends in English, whatever it installed.
class Translations : public ::testing::Test {
protected:
    void SetUp() override
    {
        RemoveTranslator();
        english_ = englishTable();
    }
    void TearDown() override { RemoveTranslator(); }

    std::map<int, std::string> english_;
};

TEST_F(Translations, TheShippedCatalogsAreListed)
{
    EXPECT_EQ(TranslationLocales(), QStringList({"de", "es", "pt_BR"}));
}

TEST_F(Translations, TheTableIsEnglishWithNoCatalogInstalled)
{
    ASSERT_EQ(english_.size(), 61u + 1u + 15u + 16u + 1u + 1u + 14u + 3u);
    EXPECT_EQ(english_[SInvalidPassword], "Invalid password");
    EXPECT_EQ(english_[SMsgYes], "&Yes");
    for (const auto &[id, text] : english_)
        EXPECT_FALSE(text.empty()) << id;
}

// Read from the catalog files themselves, not through LoadStr, so that an
// entry the catalog lacks cannot pass for one it translates into English.
TEST_F(Translations, EachCatalogTranslatesEveryEntryKeepingItsMarks)
{
    const QStringList locales = TranslationLocales();
    ASSERT_FALSE(locales.isEmpty());
    for (const QString &locale : locales) {
        SCOPED_TRACE(locale.toStdString());
        QTranslator catalog;
        ASSERT_TRUE(catalog.load(":/gatehold/i18n/gatehold_" + locale + ".qm"));
        int differing = 0;
        for (const auto &[id, text] : english_) {
            const std::string key = std::to_string(id);
            const std::string translated =
                catalog.translate("gatehold", text.c_str(), key.c_str()).toStdString();
            EXPECT_FALSE(translated.empty()) << id << " \"" << text << '"';
            EXPECT_EQ(countOf(translated, "%s"), countOf(text, "%s")) << id << ": " << translated;
            EXPECT_EQ(countOf(translated, "&"), countOf(text, "&")) << id << ": " << translated;
            differing += translated != text;
        }
        // "OK", "Code" and "%s (%s)" may stay as they are; most may not.
        EXPECT_GT(differing, int(english_.size()) - 10);
    }
}

struct LocaleCase {
    const char *locale;
    const char *invalidPassword; // 32003
    const char *confirmButton;   // 32013, a button's "Confirm"
    const char *confirmCaption;  // 32150, a message box's "Confirm"
};

void PrintTo(const LocaleCase &c, std::ostream *os) { *os << c.locale; }

class InstallTranslatorTest : public Translations,
                              public ::testing::WithParamInterface<LocaleCase> {};

TEST_P(InstallTranslatorTest, LoadStrSpeaksTheLanguageOfTheLocale)
{
    const LocaleCase &c = GetParam();
    ASSERT_TRUE(InstallTranslator(QLocale(c.locale)));
    EXPECT_EQ(LoadStr(SInvalidPassword), c.invalidPassword);
    // Equal English texts under different ids are translated apart.
    EXPECT_EQ(LoadStr(SConfirmPasswordCaption), c.confirmButton);
    EXPECT_EQ(LoadStr(SMsgConfirm), c.confirmCaption);

    RemoveTranslator();
    EXPECT_EQ(englishTable(), english_);
}

INSTANTIATE_TEST_SUITE_P(
    Shipped, InstallTranslatorTest,
    ::testing::Values(
        LocaleCase{"pt_BR", "Senha inválida", "Confirmar", "Confirmação"},
        LocaleCase{"de_DE", "Ungültiges Kennwort", "Bestätigen", "Bestätigung"},
        LocaleCase{"de_AT", "Ungültiges Kennwort", "Bestätigen", "Bestätigung"}, // by "de"
        LocaleCase{"es_ES", "Contraseña no válida", "Confirmar", "Confirmación"},
        LocaleCase{"es_MX", "Contraseña no válida", "Confirmar", "Confirmación"}));

TEST_F(Translations, ALocaleWithoutACatalogGivesEnglishBackExactly)
{
    for (const char *locale : {"fr_FR", "en_US", "ja_JP", "pt_PT"}) {
        SCOPED_TRACE(locale);
        ASSERT_TRUE(InstallTranslator(QLocale("pt_BR")));
        ASSERT_EQ(LoadStr(SInvalidPassword), "Senha inválida");
        // The Portuguese one goes, and nothing takes its place.
        EXPECT_FALSE(InstallTranslator(QLocale(locale)));
        EXPECT_EQ(englishTable(), english_);
    }
}

TEST_F(Translations, AnotherLanguageReplacesTheOneInstalledBefore)
{
    ASSERT_TRUE(InstallTranslator(QLocale("pt_BR")));
    ASSERT_TRUE(InstallTranslator(QLocale("de_DE")));
    EXPECT_EQ(LoadStr(SInvalidPassword), "Ungültiges Kennwort");
    EXPECT_EQ(FmtStr(LoadStr(SCannotOpenTable), {"users", "/srv"}),
              "Tabelle users in /srv konnte nicht geöffnet werden");
    ASSERT_TRUE(InstallTranslator(QLocale("es_ES")));
    EXPECT_EQ(LoadStr(SInvalidPassword), "Contraseña no válida");
    // One removal gives English: none of the earlier ones was left behind.
    RemoveTranslator();
    EXPECT_EQ(englishTable(), english_);
    RemoveTranslator(); // nothing to remove
    EXPECT_EQ(englishTable(), english_);
}

TEST_F(Translations, AnEntryTheApplicationReplacedIsTranslatedOnlyWhenACatalogHasItsText)
{
    ASSERT_TRUE(InstallTranslator(QLocale("pt_BR")));
    RegisterString(SLoginCaption, "Acme Payroll");
    EXPECT_EQ(LoadStr(SLoginCaption), "Acme Payroll");
    // A text the catalog has, if only under another id (lrelease keeps the
    // id only where the English alone does not tell entries apart).
    RegisterString(SLoginCaption, "Invalid password");
    EXPECT_EQ(LoadStr(SLoginCaption), "Senha inválida");
    RegisterString(SLoginCaption, english_[SLoginCaption]);
    EXPECT_EQ(LoadStr(SLoginCaption), "Acesso ao Sistema");
}

} // namespace
} // namespace gatehold
