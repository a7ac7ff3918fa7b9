// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "Dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace gatehold {

namespace {

struct TypeLook {
    QMessageBox::Icon icon;
    const char *caption;
};

TypeLook lookOf(TMsgDlgType type)
{
    switch (type) {
    case mtWarning:
        return {QMessageBox::Warning, "Warning"};
    case mtError:
        return {QMessageBox::Critical, "Error"};
    case mtInformation:
        return {QMessageBox::Information, "Information"};
    case mtConfirmation:
        return {QMessageBox::Question, "Confirm"};
    }
    return {QMessageBox::NoIcon, ""};
}

struct ButtonKind {
    TMsgDlgBtn button;
    QMessageBox::StandardButton standard;
    TModalResult result;
};

// In the order the buttons stand in the box.
constexpr ButtonKind kButtons[] = {
    {mbYes, QMessageBox::Yes, mrYes},
    {mbNo, QMessageBox::No, mrNo},
    {mbOK, QMessageBox::Ok, mrOk},
    {mbCancel, QMessageBox::Cancel, mrCancel},
};

} // namespace

TModalResult MessageDlg(const std::string &text, TMsgDlgType type, TMsgDlgButtons buttons,
                        int /*helpContext*/)
{
    if (buttons.Empty())
        buttons = {mbOK};
    const TypeLook look = lookOf(type);
    const QPointer<QWidget> under = QApplication::activeWindow();
    QMessageBox box(look.icon, QString::fromLatin1(look.caption), QString::fromStdString(text),
                    QMessageBox::NoButton, under);
    // Plain text: what users typed (a user name in a question) is never markup.
    box.setTextFormat(Qt::PlainText);
    QPushButton *first = nullptr;
    for (const ButtonKind &k : kButtons) {
        if (!buttons.Contains(k.button))
            continue;
        QPushButton *b = box.addButton(k.standard);
        if (!first)
            first = b;
    }
    box.setDefaultButton(first);

    box.exec();
    // The window under the box takes the keyboard back at once: without a
    // window manager (or on the offscreen platform) nothing else gives it back.
    if (under && under->isVisible())
        under->activateWindow();
    const auto clicked = box.standardButton(box.clickedButton());
    for (const ButtonKind &k : kButtons)
        if (k.standard == clicked)
            return k.result;
    // Closed without a button (possible only when no escape button exists).
    return buttons.Contains(mbCancel) ? mrCancel : buttons.Contains(mbNo) ? mrNo : mrOk;
}

} // namespace gatehold
