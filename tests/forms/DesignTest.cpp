// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// The forms as their .ui files build them, before any showing: names, the
// designed client size, the order of the controls in their layout, design
// texts, tab order, edits' limits and password character.

#include <Chngpwd.h>
#include <Login.h>
#include <Newuser.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QStyle>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace gatehold::testing {
namespace {

struct Control {
    const char *name;
    const char *designText; // UTF-8; "" for an empty edit
};

struct Design {
    const char *form;
    std::function<std::unique_ptr<TForm>()> make;
    QSize client;
    const char *caption;
    std::vector<Control> controls;
    // Top to bottom: each label over its edit, whose buddy it is.
    std::vector<std::pair<const char *, const char *>> labelled;
    // Left to right, in one row at the bottom right.
    std::vector<const char *> buttons;
    std::vector<const char *> tabOrder;
    std::vector<const char *> passwordEdits;
    int maxLength; // of the password edits; 32767 is Qt's "no limit"
};

std::string Describe(const QRect &r)
{
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width())
           + "x" + std::to_string(r.height());
}

QString TextOf(QWidget *w)
{
    if (auto *label = qobject_cast<QLabel *>(w))
        return label->text();
    if (auto *button = qobject_cast<QAbstractButton *>(w))
        return button->text();
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        return edit->text();
    return "<no text>";
}

// The next control that Tab reaches: the focus chain also holds labels and
// the form itself, which take no focus.
QWidget *NextTabStop(QWidget *w)
{
    QWidget *next = w->nextInFocusChain();
    while (next != w && !(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    return next;
}

TEST(FormDesign, EachFormIsBuiltAsDesigned)
{
    const std::vector<Design> designs = {
        {"Login",
         [] { return std::make_unique<TLogin>(); },
         {234, 139},
         "Acesso ao Sistema",
         {{"lblUserName", "Digite seu nome de &usuário:"},
          {"lblPassword", "Digite sua &senha:"},
          {"Usuario", ""},
          {"OKBtn", "OK"},
          {"CancelBtn", "Cancelar"},
          {"Senha", ""}},
         {{"lblUserName", "Usuario"}, {"lblPassword", "Senha"}},
         {"OKBtn", "CancelBtn"},
         {"Usuario", "Senha", "OKBtn", "CancelBtn"},
         {"Senha"},
         32767},
        {"MudaPwd",
         [] { return std::make_unique<TMudaPwd>(); },
         {246, 184},
         "Mudança de Senha",
         {{"lblOldPassword", "Digite a senha &antiga:"},
          {"lblNewPassword", "Digite a &nova senha:"},
          {"lblPasswordAgain", "&Redigite a nova senha:"},
          {"SenhaAntiga", ""},
          {"OKBtn", "OK"},
          {"CancelBtn", "Cancelar"},
          {"Password1", ""},
          {"Password2", ""}},
         {{"lblOldPassword", "SenhaAntiga"},
          {"lblNewPassword", "Password1"},
          {"lblPasswordAgain", "Password2"}},
         {"OKBtn", "CancelBtn"},
         {"SenhaAntiga", "Password1", "Password2", "OKBtn", "CancelBtn"},
         {"SenhaAntiga", "Password1", "Password2"},
         // No limit of its own: passphrases are welcome, and the table's
         // password policy says how long a new password may be.
         32767},
        {"NewUser",
         [] { return std::make_unique<TNewUser>(); },
         {238, 228},
         "Novo Usuário",
         {{"lblUserName", "Digite o nome do novo &usuário:"},
          {"lblPassword", "Digite a &senha:"},
          {"lblPasswordAgain", "Digite a senha &novamente:"},
          {"lblRealName", "Digite o nome real do novo &usuário:"},
          {"NomeUsuario", ""},
          {"OKBtn", "OK"},
          {"CancelBtn", "Cancelar"},
          {"Password1", ""},
          {"Password2", ""},
          {"NomeReal", ""}},
         {{"lblUserName", "NomeUsuario"},
          {"lblRealName", "NomeReal"},
          {"lblPassword", "Password1"},
          {"lblPasswordAgain", "Password2"}},
         {"OKBtn", "CancelBtn"},
         {"NomeUsuario", "NomeReal", "Password1", "Password2", "OKBtn", "CancelBtn"},
         {"Password1", "Password2"},
         32767},
    };
    for (const Design &d : designs) {
        SCOPED_TRACE(d.form);
        const auto form = d.make();
        EXPECT_EQ(form->objectName(), d.form);
        // The design texts fit the designed size at the default font.
        EXPECT_EQ(form->size(), d.client);
        EXPECT_EQ(form->windowTitle(), QString::fromUtf8(d.caption));
        EXPECT_FALSE(form->testAttribute(Qt::WA_SetFont));
        ASSERT_NE(form->layout(), nullptr);
        form->layout()->activate(); // the controls placed as they will show
        for (const Control &c : d.controls) {
            SCOPED_TRACE(c.name);
            auto *w = form->findChild<QWidget *>(c.name);
            ASSERT_NE(w, nullptr);
            EXPECT_TRUE(form->rect().contains(w->geometry())) << Describe(w->geometry());
            EXPECT_FALSE(w->geometry().isEmpty());
            EXPECT_FALSE(w->testAttribute(Qt::WA_SetFont)) << "the application's font only";
            EXPECT_EQ(TextOf(w), QString::fromUtf8(c.designText));
            EXPECT_TRUE(w->isEnabled());
        }
        const QWidget *previous = nullptr;
        for (const auto &[labelName, editName] : d.labelled) {
            SCOPED_TRACE(labelName);
            auto *label = form->findChild<QLabel *>(labelName);
            auto *edit = form->findChild<QLineEdit *>(editName);
            ASSERT_TRUE(label && edit);
            EXPECT_EQ(label->buddy(), edit);
            EXPECT_LE(label->geometry().bottom(), edit->geometry().top());
            EXPECT_LE(edit->geometry().top() - label->geometry().bottom(), 8);
            EXPECT_NEAR(label->x(), edit->x(), 2);
            // The edits span the form, as designed.
            EXPECT_GE(edit->width(), 200);
            if (previous) {
                EXPECT_LT(previous->geometry().bottom(), label->geometry().top());
            }
            previous = edit;
        }
        const QWidget *left = nullptr;
        for (const char *name : d.buttons) {
            SCOPED_TRACE(name);
            auto *button = form->findChild<QAbstractButton *>(name);
            ASSERT_NE(button, nullptr);
            EXPECT_LT(previous->geometry().bottom(), button->y());
            EXPECT_GE(button->width(), 75);
            if (left) {
                EXPECT_EQ(button->y(), left->y());
                EXPECT_LT(left->geometry().right(), button->x());
            }
            left = button;
        }
        // The last button at the bottom right.
        EXPECT_GE(left->geometry().right(), form->width() - 20);
        EXPECT_GE(left->geometry().bottom(), form->height() - 20);
        // Tab order, and Tab from the last wraps to the first.
        for (std::size_t i = 0; i < d.tabOrder.size(); ++i) {
            QWidget *w = form->findChild<QWidget *>(d.tabOrder[i]);
            QWidget *next = form->findChild<QWidget *>(d.tabOrder[(i + 1) % d.tabOrder.size()]);
            ASSERT_TRUE(w && next);
            EXPECT_EQ(NextTabStop(w), next) << d.tabOrder[i];
        }
        for (const char *name : d.passwordEdits) {
            auto *edit = form->findChild<QLineEdit *>(name);
            ASSERT_NE(edit, nullptr);
            EXPECT_EQ(edit->echoMode(), QLineEdit::Password) << name;
            EXPECT_EQ(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit),
                      '*')
                << name;
            EXPECT_EQ(edit->maxLength(), d.maxLength) << name;
        }
    }
}

} // namespace
} // namespace gatehold::testing
