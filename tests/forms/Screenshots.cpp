// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// A picture of each dialog as a person sees it. With GATEHOLD_SCREENSHOTS set
// to a directory, the pictures are written there (the README shows them).

#include "GateholdFixture.h"

#include <Chngpwd.h>
#include <DialogScript.h>
#include <Pictures.h>
#include <Login.h>
#include <Newuser.h>
#include <Translations.h>
#include <Usersadm.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QStyle>
#include <QStyleFactory>

#include <map>
#include <set>

#include <gtest/gtest.h>

namespace gatehold::testing {
namespace {

// Shows the dialog modally, fills its fields and grabs it from inside the script's check, while it
// is on screen, then lets Escape close it. The grab cannot happen before ShowModal or after it
// returns.
void Picture(TForm &dialog, const QString &file, const std::function<void()> &fill)
{
    QImage image;
    DialogScript person;
    // The script waits for the dialog's own object name, so each form matches itself.
    person.waitFor(dialog.objectName()).check([&](QWidget *w) {
        fill();
        image = w->grab().toImage();
    });
    // Escape is queued after the check, so the dialog closes only once the picture exists.
    person.key(Qt::Key_Escape);
    // ShowModal blocks here while the script plays its steps against the open dialog.
    person.run([&] { return dialog.ShowModal(); });
    ASSERT_TRUE(person.completed()) << person.report().toStdString();
    // A grab counts device pixels. A 400x300 dialog at a ratio of 2 gives an 800x600 image.
    ASSERT_EQ(image.size(), dialog.size() * image.devicePixelRatio());
    KeepPicture(image, file, {1, 1}, 50);
}

TEST(Screenshots, LoginDialog)
{
    TLogin dialog;
    Picture(dialog, "login.png", [&] {
        dialog.Usuario->setText("amy");
        dialog.Senha->setText("pw-amy");
        // The focus is moved to the password so the picture shows that edit focused.
        dialog.Senha->setFocus();
    });
}

TEST(Screenshots, ChangePasswordDialog)
{
    TMudaPwd dialog;
    Picture(dialog, "change-password.png", [&] {
        dialog.SenhaAntiga->setText("pw-amy");
        dialog.Password1->setText("new-pw");
    });
}

TEST(Screenshots, NewUserDialog)
{
    TNewUser dialog;
    Picture(dialog, "new-user.png", [&] {
        dialog.NomeUsuario->setText("amy");
        dialog.NomeReal->setText("Amy Pond");
        dialog.Password1->setText("pw-amy");
        dialog.Password2->setText("pw-amy");
    });
}

// Every window in Brazilian Portuguese, in German and on a dark Fusion
// palette, named as the English ones with "-pt_BR", "-de" or "-dark". The
// pictures that other tests keep are left to them.
class EveryWindow : public GateholdTest {};

TEST_F(EveryWindow, InEachLanguageAndOnADarkPalette)
{
    // These names are still grabbed, which keeps the count at five, but they are not written here.
    const std::set<QString> keptElsewhere = {"login-pt_BR.png", "users-administration-pt_BR.png",
                                             "users-administration-dark.png"};
    // The style and light palette are saved so the dark variant can put them back for the later
    // variants and tests.
    const QString style = QApplication::style()->name();
    const QPalette light = QApplication::palette();
    for (const char *variant : {"pt_BR", "de", "dark"}) {
        SCOPED_TRACE(variant);
        // Only the dark variant switches the style and palette. The others install a translator
        // for their locale.
        const bool dark = QString::fromLatin1(variant) == "dark";
        if (dark) {
            QApplication::setStyle(QStyleFactory::create("Fusion"));
            QApplication::setPalette(DarkPalette());
        } else {
            ASSERT_TRUE(InstallTranslator(QLocale(QString::fromLatin1(variant))));
        }
        // For example, "de" gives "-de.png", so "login" becomes "login-de.png".
        const QString suffix = QStringLiteral("-") + QString::fromLatin1(variant) + ".png";
        std::map<QString, QImage> pictures;
        // Follows the same flow as Picture, but stores each grab in the map instead of writing it
        // at once.
        const auto dialog = [&](TForm &form, const QString &name, const std::function<void()> &fill) {
            DialogScript person;
            person.waitFor(form.objectName()).check([&](QWidget *w) {
                fill();
                pictures[name + suffix] = w->grab().toImage();
            });
            person.key(Qt::Key_Escape);
            person.run([&] { return form.ShowModal(); });
            EXPECT_TRUE(person.completed()) << person.report().toStdString();
        };
        {
            TLogin login;
            dialog(login, "login", [&] {
                login.Usuario->setText("amy");
                login.Senha->setText("pw-amy");
            });
            TMudaPwd change;
            dialog(change, "change-password", [&] {
                change.SenhaAntiga->setText("pw-amy");
                change.Password1->setText("new-pw");
            });
            TNewUser newUser;
            dialog(newUser, "new-user", [&] {
                newUser.NomeUsuario->setText("dora");
                newUser.NomeReal->setText("Day, Dora");
                newUser.Password1->setText("pw-dora");
                newUser.Password2->setText("pw-dora");
            });
        }
        auto gatehold = bound();
        gatehold->OpenTable();
        DialogScript person;
        // Tab moves the focus off the first control before the administration window is grabbed.
        person.waitFor("UsersAdministration").key(Qt::Key_Tab).check([&](QWidget *w) {
            pictures["users-administration" + suffix] = w->grab().toImage();
        });
        // F2, a click on btnChangePassword and a typed password bring up the window grabbed as
        // "users-data".
        person.key(Qt::Key_F2).click("btnChangePassword").type("n3w-pw").check([&](QWidget *w) {
            pictures["users-data" + suffix] = w->grab().toImage();
        });
        // Escape leaves the data window, the box that follows is answered Yes, and the script
        // waits for the administration window again.
        person.key(Qt::Key_Escape).answer(QMessageBox::Yes).waitFor("UsersAdministration");
        person.click("sbExit");
        // UsersAdm blocks until the script's click on sbExit.
        person.run([&] { gatehold->UsersAdm(); });
        EXPECT_TRUE(person.completed()) << person.report().toStdString();
        // The look is restored before the pictures are kept, so the next variant starts from the
        // original style or language.
        if (dark) {
            QApplication::setPalette(light);
            QApplication::setStyle(QStyleFactory::create(style));
        } else {
            RemoveTranslator();
        }
        // Five pictures: the three dialogs and the two windows of the administration.
        EXPECT_EQ(pictures.size(), 5u);
        for (const auto &[file, image] : pictures)
            if (!keptElsewhere.count(file))
                KeepPicture(image, file, {1, 1}, 50);
    }
}

} // namespace
} // namespace gatehold::testing
