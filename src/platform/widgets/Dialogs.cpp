// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "Dialogs.h"
#include "Dialogs_p.h"

#include "Gateholdres.h"
#include "Strings.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace gatehold {

namespace {

struct TypeLook {
    QMessageBox::Icon icon;
    int caption; // in the string table
};

TypeLook lookOf(TMsgDlgType type)
{
    switch (type) {
    case mtWarning:
        return {QMessageBox::Warning, SMsgWarning};
    case mtError:
        return {QMessageBox::Critical, SMsgError};
    case mtInformation:
        return {QMessageBox::Information, SMsgInformation};
    case mtConfirmation:
        return {QMessageBox::Question, SMsgConfirm};
    }
    return {QMessageBox::NoIcon, 0};
}

struct ButtonKind {
    TMsgDlgBtn button;
    QMessageBox::StandardButton standard;
    TModalResult result;
    int text; // in the string table
};

// In the order the buttons stand in the box. The texts come from the table,
// not from Qt's own, so that the catalog installed for the dialogs speaks for
// the boxes too.
constexpr ButtonKind kButtons[] = {
    {mbYes, QMessageBox::Yes, mrYes, SMsgYes},
    {mbNo, QMessageBox::No, mrNo, SMsgNo},
    {mbOK, QMessageBox::Ok, mrOk, SMsgOk},
    {mbCancel, QMessageBox::Cancel, mrCancel, SMsgCancel},
};

} // namespace

TModalResult MessageDlg(const std::string &text, TMsgDlgType type, TMsgDlgButtons buttons,
                        int /*helpContext*/)
{
    return ShowMessageBox(text, {}, type, buttons);
}

TModalResult ShowMessageBox(const std::string &text, const std::string &detail,
                            TMsgDlgType type, TMsgDlgButtons buttons)
{
    if (buttons.Empty())
        buttons = {mbOK};
    const TypeLook look = lookOf(type);
    const QPointer<QWidget> under = QApplication::activeWindow();
    QMessageBox box(look.icon, QString::fromStdString(LoadStr(look.caption)),
                    QString::fromStdString(text), QMessageBox::NoButton, under);
    // Plain text: what users typed (a user name in a question) is never markup.
    box.setTextFormat(Qt::PlainText);
    // A paragraph of its own rather than Qt's "Show Details..." button, whose
    // text the string table does not hold.
    if (!detail.empty()) {
        box.setInformativeText(QString::fromStdString(detail));
        // Qt leaves its format to a guess: a name in a server's refusal may
        // look like markup.
        if (auto *label = box.findChild<QLabel *>("qt_msgbox_informativelabel"))
            label->setTextFormat(Qt::PlainText);
    }
    QPushButton *first = nullptr;
    for (const ButtonKind &k : kButtons) {
        if (!buttons.Contains(k.button))
            continue;
        QPushButton *b = box.addButton(k.standard);
        b->setText(QString::fromStdString(LoadStr(k.text)));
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
