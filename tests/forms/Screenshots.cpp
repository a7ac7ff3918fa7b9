// A picture of each dialog as a person sees it. With GATEHOLD_SCREENSHOTS set
// to a directory, the pictures are written there (the README shows them).

#include <Chngpwd.h>
#include <DialogScript.h>
#include <Login.h>
#include <Newuser.h>

#include <QDir>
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
    // Text was drawn: more than the background colour.
    const QRgb background = image.pixel(1, 1);
    int other = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            other += image.pixel(x, y) != background;
    EXPECT_GT(other, image.width() * image.height() / 50);

    if (const QString dir = qEnvironmentVariable("GATEHOLD_SCREENSHOTS"); !dir.isEmpty()) {
        EXPECT_TRUE(image.save(QDir(dir).filePath(file), "PNG"));
    }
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
