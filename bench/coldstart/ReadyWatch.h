// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// What both cold-start programs share: the moment a person could start
// typing into the dialog, told to whoever started the program.

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QString>
#include <QWidget>

#include <unistd.h>

#include <cstdlib>

namespace gatehold::bench {

// Watches every event of the program. Once the window named `dialogName`
// has been painted at least once and the keyboard focus is in its edit named
// `editName`, writes "ready\n" to standard output and ends the process on
// the spot: what the program would do after that is not part of a start.
class ReadyWatch : public QObject {
public:
    ReadyWatch(QString dialogName, QString editName)
        : dialogName_(std::move(dialogName)), editName_(std::move(editName))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::Paint && watched->objectName() == dialogName_)
            sawPaint_ = true;
        // Checked once the event has been handled, so a paint is finished.
        if (type == QEvent::Paint || type == QEvent::FocusIn)
            QMetaObject::invokeMethod(this, [this] { check(); }, Qt::QueuedConnection);
        return false;
    }

private:
    void check()
    {
        const QWidget *focus = QApplication::focusWidget();
        if (!sawPaint_ || !focus || focus->objectName() != editName_ || !focus->window()->isVisible()
            || focus->window()->objectName() != dialogName_)
            return;
        static const char ready[] = "ready\n";
        const ssize_t written = ::write(STDOUT_FILENO, ready, sizeof ready - 1);
        ::_exit(written == ssize_t(sizeof ready - 1) ? 0 : 3);
    }

    QString dialogName_;
    QString editName_;
    bool sawPaint_ = false;
};

} // namespace gatehold::bench
