// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// Lends Application the widgets it does not know: the error box of its
// default exception handling, and the modal window that a request to end
// waits for. Lent while this library is loaded, so a program that uses any
// of it behaves as if Application had always had them.

#include "Application_p.h"
#include "Exceptions.h"
#include "Dialogs.h"
#include "Dialogs_p.h"
#include "Gateholdres.h"
#include "Strings.h"

#include <QApplication>

namespace gatehold {

namespace {

bool showErrorBox(const std::exception &e)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;
    // The engine's and the server's words are not in the person's language:
    // he reads what the code means, and theirs under it for whoever he asks.
    if (const auto *own = dynamic_cast<const Exception *>(&e)) {
        if (const int text = own->TextId()) {
            ShowMessageBox(LoadStr(text), e.what(), mtError, {mbOK});
            return true;
        }
    }
    MessageDlg(e.what(), mtError, {mbOK}, 0);
    return true;
}

bool modalWidgetUp()
{
    return QApplication::activeModalWidget() != nullptr;
}

// The core library is loaded, and Application made, before this one.
struct Lender {
    Lender() { SetApplicationGui({showErrorBox, modalWidgetUp}); }
    // A plugin that brought this library in may be unloaded before the program ends.
    ~Lender() { SetApplicationGui({}); }
};

const Lender lender;

} // namespace

} // namespace gatehold
