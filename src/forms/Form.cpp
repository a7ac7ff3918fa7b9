// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "Form.h"

#include "Application.h"
#include "Gateholdres.h"
#include "Strings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QWindow>

#include <algorithm>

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
    RemeasureLayout();
    FollowLayout();
}

void TForm::RemeasureLayout()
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
}

QSize TForm::Needed() const
{
    QSize size = designed_;
    if (QLayout *top = layout())
        size = size.expandedTo(top->totalMinimumSize());
    // Window managers draw the title in about the application's font, bold at
    // most, beside the window's icon and up to three buttons, each about a
    // line high and square: a form at least that wide shows its whole title.
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    const QFontMetrics title(titleFont);
    const int buttons = 4 * (title.height() + 8);
    if (!windowTitle().isEmpty())
        size.setWidth(std::max(size.width(), title.horizontalAdvance(windowTitle()) + buttons));
    return size;
}

QSize TForm::Room() const
{
    const QScreen *on = screen();
    if (!on)
        return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    // The frame is known once the window shows; before, a title bar of the
    // style's height and thin borders.
    QMargins frame(4, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this), 4, 4);
    if (isVisible() && windowHandle())
        frame = windowHandle()->frameMargins();
    return on->availableGeometry().size().shrunkBy(frame);
}

void TForm::FollowLayout()
{
    QSize size = Needed();
    const QSize room = Room();
    // A form that does not fit is laid out more compactly, once: it stays
    // so while it lives, so that its layout does not flip between the two.
    // Only the texts of a showing count, not those the form was built with
    // nor some of each while FormActivate sets them.
    if (!compact_ && isVisible() && !activating_
        && (size.width() > room.width() || size.height() > room.height())) {
        compact_ = true;
        if (Compact()) {
            RemeasureLayout();
            size = Needed();
        }
    }
    setFixedSize(size.boundedTo(room));
}

bool TForm::event(QEvent *event)
{
    const bool handled = QDialog::event(event);
    if (!designed_.isEmpty()) {
        // The layout has redone itself for a text, a font or a control shown
        // or hidden (it hears of the request first): the size follows.
        if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::WindowTitleChange
            || event->type() == QEvent::ScreenChangeInternal)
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

std::vector<TForm::TKeyHelp> TForm::Keys() const
{
    const auto name = [](QKeyCombination keys) {
        return QKeySequence(keys).toString(QKeySequence::NativeText);
    };
    return {{name(Qt::Key_Enter), LoadStr(SKeysEnter)},
            {name(Qt::Key_Tab), LoadStr(SKeysTab)},
            {name(QKeyCombination(Qt::ShiftModifier, Qt::Key_Tab)), LoadStr(SKeysBacktab)},
            {name(Qt::Key_Escape), LoadStr(SKeysEscape)},
            {name(Qt::Key_F1), LoadStr(SKeysHelp)}};
}

void TForm::ShowKeys()
{
    std::string text = LoadStr(SKeysTitle) + ":\n";
    for (const TKeyHelp &k : Keys())
        text += "\n" + k.keys.toStdString() + ": " + k.what;
    MessageDlg(text, mtInformation, {mbOK}, 0);
}

void TForm::FormKeyDown(QWidget * /*sender*/, int &key, Qt::KeyboardModifiers shift)
{
    if (key == Qt::Key_F1 && shift == Qt::NoModifier) {
        key = 0;
        ShowKeys();
        return;
    }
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
    setAttribute(Qt::WA_KeyboardFocusChange); // the first focus shows too
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    // The window was centred for its size before the showing's texts (its
    // title among them), and is again for the size they need, unless the
    // person has placed it.
    const QSize before = size();
    activating_ = true;
    Guarded([this] { FormActivate(); });
    activating_ = false;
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
        // The styles draw the focus of a button or a list only after a
        // focus change by keyboard; Enter moves it too, as do the commands
        // that put it on a control: it shows whatever moved it.
        setAttribute(Qt::WA_KeyboardFocusChange);
        [[fallthrough]];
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
