// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// A picture of each dialog as a person sees it. With GATEHOLD_SCREENSHOTS set
// to a directory, the pictures are written there (the README shows them).

#include <Chngpwd.h>
#include <DialogScript.h>
#include <Pictures.h>
#include <Login.h>
#include <Newuser.h>

#include <QImage>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace gatehold::testing {
namespace {

void Picture(TForm &dialog, const QString &file, const std::function<void()> &fill)
{
    QImage image;
    DialogScript person;
    person.waitFor(dialog.objectName()).check([&](QWidget *w) {
        fill();
        image = w->grab().toImage();
    });
    person.key(Qt::Key_Escape);
    person.run([&] { return dialog.ShowModal(); });
    ASSERT_TRUE(person.completed()) << person.report().toStdString();
    ASSERT_EQ(image.size(), dialog.size() * image.devicePixelRatio());
    KeepPicture(image, file, {1, 1}, 50);
}

TEST(Screenshots, LoginDialog)
{
    TLogin dialog;
    Picture(dialog, "login.png", [&] {
        dialog.Usuario->setText("amy");
        dialog.Senha->setText("pw-amy");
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

} // namespace
} // namespace gatehold::testing
