// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// The forms as their .ui files build them, before any showing: names,
// geometry, design texts, tab order, edits' limits and password character.

#include <Chngpwd.h>
#include <Login.h>
#include <Newuser.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace gatehold::testing {
namespace {

struct Control {
    const char *name;
    QRect geometry;
    const char *designText; // UTF-8; "" for an empty edit
};

struct Design {
    const char *form;
    std::function<std::unique_ptr<TForm>()> make;
    QSize client;
    const char *caption;
    std::vector<Control> controls;
    std::vector<const char *> tabOrder;
    std::vector<const char *> passwordEdits;
    int maxLength; // of the password edits; 32767 is Qt's "no limit"
};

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
         {{"lblUserName", {8, 8, 131, 13}, "Digite seu nome de &usuário:"},
          {"lblPassword", {10, 54, 82, 13}, "Digite sua &senha:"},
          {"Usuario", {8, 27, 217, 21}, ""},
          {"OKBtn", {70, 102, 75, 25}, "OK"},
          {"CancelBtn", {150, 102, 75, 25}, "Cancelar"},
          {"Senha", {9, 72, 217, 21}, ""}},
         {"Usuario", "Senha", "OKBtn", "CancelBtn"},
         {"Senha"},
         32767},
        {"MudaPwd",
         [] { return std::make_unique<TMudaPwd>(); },
         {246, 184},
         "Mudança de Senha",
         {{"lblOldPassword", {8, 9, 103, 13}, "Digite a senha &antiga:"},
          {"lblNewPassword", {10, 55, 98, 13}, "Digite a &nova senha:"},
          {"lblPasswordAgain", {11, 102, 110, 13}, "&Redigite a nova senha:"},
          {"SenhaAntiga", {9, 28, 217, 21}, ""},
          {"OKBtn", {72, 149, 75, 25}, "OK"},
          {"CancelBtn", {153, 149, 75, 25}, "Cancelar"},
          {"Password1", {10, 72, 217, 21}, ""},
          {"Password2", {12, 119, 217, 21}, ""}},
         {"SenhaAntiga", "Password1", "Password2", "OKBtn", "CancelBtn"},
         {"SenhaAntiga", "Password1", "Password2"},
         10},
        {"NewUser",
         [] { return std::make_unique<TNewUser>(); },
         {238, 228},
         "Novo Usuário",
         {{"lblUserName", {8, 9, 147, 13}, "Digite o nome do novo &usuário:"},
          {"lblPassword", {8, 100, 71, 13}, "Digite a &senha:"},
          {"lblPasswordAgain", {8, 145, 127, 13}, "Digite a senha &novamente:"},
          {"lblRealName", {8, 54, 167, 13}, "Digite o nome real do novo &usuário:"},
          {"NomeUsuario", {8, 24, 217, 21}, ""},
          {"OKBtn", {80, 193, 71, 25}, "OK"},
          {"CancelBtn", {157, 193, 75, 25}, "Cancelar"},
          {"Password1", {8, 116, 217, 21}, ""},
          {"Password2", {8, 160, 217, 21}, ""},
          {"NomeReal", {8, 68, 217, 21}, ""}},
         {"NomeUsuario", "NomeReal", "Password1", "Password2", "OKBtn", "CancelBtn"},
         {"Password1", "Password2"},
         32767},
    };
    for (const Design &d : designs) {
        SCOPED_TRACE(d.form);
        const auto form = d.make();
        EXPECT_EQ(form->objectName(), d.form);
        EXPECT_EQ(form->size(), d.client);
        EXPECT_EQ(form->windowTitle(), QString::fromUtf8(d.caption));
        for (const Control &c : d.controls) {
            SCOPED_TRACE(c.name);
            auto *w = form->findChild<QWidget *>(c.name);
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->geometry(), c.geometry);
            EXPECT_EQ(TextOf(w), QString::fromUtf8(c.designText));
            EXPECT_TRUE(w->isEnabled());
        }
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
