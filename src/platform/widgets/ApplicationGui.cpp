// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// Lends Application the widgets it does not know: the error box of its
// default exception handling, and the modal window that a request to end
// waits for. Lent while this library is loaded, so a program that uses any
// of it behaves as if Application had always had them.

#include "Application_p.h"
#include "Dialogs.h"

#include <QApplication>

namespace gatehold {

namespace {

bool showErrorBox(const std::exception &e)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;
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
