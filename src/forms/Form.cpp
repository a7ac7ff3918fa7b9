// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "Form.h"

#include "Application.h"
#include "Strings.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

namespace gatehold {

TForm::TForm(QWidget *owner) : QDialog(owner) {}

TForm::~TForm() = default;

void TForm::Prepare(int clientWidth, int clientHeight)
{
    // A dialog frame: fixed size, a close box, no minimise or maximise box.
    // CustomizeWindowHint keeps Qt from adding its default buttons; the
    // fixed-size hint gives the thin dialog border on Windows. On X11 these
    // become Motif hints, which most window managers follow; openbox 3.6
    // keeps its iconify button on every dialog and shows an inert maximise
    // button whatever a window asks.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    designed_ = QSize(clientWidth, clientHeight);
    FitToLayout();
    for (QPushButton *b : findChildren<QPushButton *>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

void TForm::FitToLayout()
{
    if (QLayout *top = layout()) {
        // A container measures its controls again only once its own layout
        // request comes round, some turns of the event loop later, level by
        // level: every container is told now, and the measure below is of
        // the controls as they stand.
        for (QWidget *w : findChildren<QWidget *>())
            if (w->layout())
                for (QWidget *c = w; c && c != this; c = c->parentWidget())
                    c->updateGeometry();
        top->invalidate();
    }
    FollowLayout();
}

void TForm::FollowLayout()
{
    QSize size = designed_;
    if (QLayout *top = layout())
        size = size.expandedTo(top->totalMinimumSize());
    setFixedSize(size);
}

bool TForm::event(QEvent *event)
{
    const bool handled = QDialog::event(event);
    if (!designed_.isEmpty()) {
        // The layout has redone itself for a text, a font or a control shown
        // or hidden (it hears of the request first): the size follows.
        if (event->type() == QEvent::LayoutRequest)
            FollowLayout();
        else if (event->type() == QEvent::FontChange)
            FitToLayout();
    }
    return handled;
}

TModalResult TForm::ShowModal()
{
    modalResult_ = mrNone;
    exec();
    return modalResult_;
}

void TForm::SetModalResult(TModalResult result)
{
    modalResult_ = result;
    if (result != mrNone && isVisible())
        QMetaObject::invokeMethod(this, &TForm::FinishShowing, Qt::QueuedConnection);
}

void TForm::FinishShowing()
{
    // A later showing may have cleared the result since this was queued.
    if (modalResult_ != mrNone && isVisible())
        QDialog::done(modalResult_);
}

void TForm::done(int result)
{
    modalResult_ = result;
    QDialog::done(result);
}

void TForm::reject()
{
    done(mrCancel);
}

void TForm::SetButtonModalResult(QAbstractButton *button, TModalResult result)
{
    connect(button, &QAbstractButton::clicked, this, [this, result] { SetModalResult(result); });
}

void TForm::OnEnter(QWidget *control, std::function<void()> handler)
{
    onEnter_[control] = std::move(handler);
}

void TForm::OnExit(QWidget *control, std::function<void()> handler)
{
    onExit_[control] = std::move(handler);
}

void TForm::OnClick(QAbstractButton *button, std::function<void()> handler)
{
    connect(button, &QAbstractButton::clicked, this,
            [handler = std::move(handler)] { Guarded(handler); });
}

void TForm::FormKeyDown(QWidget * /*sender*/, int &key, Qt::KeyboardModifiers /*shift*/)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        key = 0;
        focusNextChild();
    }
}

void TForm::SetCaption(QLabel *label, int id)
{
    label->setText(QString::fromStdString(LoadStr(id)));
}

void TForm::SetCaption(QAbstractButton *button, int id)
{
    button->setText(QString::fromStdString(LoadStr(id)));
}

void TForm::SetCaption(int id)
{
    setWindowTitle(QString::fromStdString(LoadStr(id)));
}

void TForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    Guarded([this] { FormActivate(); });
    // The texts are the shown ones now; the window was centred for its size
    // before them, and is again for the size they need, unless the person
    // has placed it.
    const QSize before = size();
    FitToLayout();
    if (size() != before && !testAttribute(Qt::WA_Moved)) {
        adjustPosition(parentWidget());
        setAttribute(Qt::WA_Moved, false); // not a position the person chose
    }
    // Whatever happened while the form was being shown again (the focus
    // passing a button that sets a result) does not end this showing.
    modalResult_ = mrNone;
}

bool TForm::eventFilter(QObject *watched, QEvent *event)
{
    auto *control = qobject_cast<QWidget *>(watched);
    if (!control || control->window() != this)
        return QDialog::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *keyEvent = static_cast<QKeyEvent *>(event);
        int key = keyEvent->key();
        // A push button takes Enter as a press; a navigator's tool buttons
        // pass it on, as any other control of the tab order.
        if (auto *button = qobject_cast<QPushButton *>(control);
            button && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            button->click();
            return true;
        }
        Guarded([&] { FormKeyDown(control, key, keyEvent->modifiers()); });
        return key == 0;
    }
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            break;
        auto &handlers = event->type() == QEvent::FocusIn ? onEnter_ : onExit_;
        if (auto it = handlers.find(control); it != handlers.end())
            Guarded(it->second);
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace gatehold
