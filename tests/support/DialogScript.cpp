// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "DialogScript.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace gatehold::testing {

namespace {

// Time between two looks at whether the current step is ready.
constexpr int kTickMs = 5;

QWidget *topLevelNamed(const QString &name)
{
    // Hidden windows are skipped, so a closed dialog under the same name is not picked.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == name)
            return w;
    return nullptr;
}

// Active, and the window that takes input (no box over it); activates it when
// it is only visible.
bool makeActive(QWidget *w)
{
    // A null or hidden window, or one under another modal window, is not ready. A window that is
    // only visible is asked to activate, and false comes back so the next tick looks again.
    if (!w || !w->isVisible())
        return false;
    if (QApplication::activeModalWidget() && QApplication::activeModalWidget() != w)
        return false;
    if (!w->isActiveWindow()) {
        w->activateWindow();
        return false;
    }
    return true;
}

QWidget *keyTarget()
{
    QWidget *focus = QApplication::focusWidget();
    // Falls back to the active window when no control has focus.
    return focus ? focus : QApplication::activeWindow();
}

} // namespace

DialogScript::DialogScript(int timeoutMs) : timeoutMs_(timeoutMs) {}

DialogScript::~DialogScript() { stop(); }

DialogScript &DialogScript::add(QString what, std::function<bool()> ready,
                                std::function<void()> act)
{
    // Steps are only appended; tick() plays them in this order.
    steps_.push_back({std::move(what), std::move(ready), std::move(act)});
    return *this;
}

// current_ turns null when its window is deleted, and makeActive then answers false, so the step
// keeps waiting.
bool DialogScript::currentIsActive() { return makeActive(current_); }

QMessageBox *DialogScript::activeBox()
{
    // Only a message box that is both the active modal widget and the active window counts.
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    return box && makeActive(box) ? box : nullptr;
}

DialogScript &DialogScript::waitFor(const QString &objectName)
{
    return add(
        "wait for " + objectName,
        [this, objectName] {
            // Looked up again on every poll until such a window is shown and active; the act is
            // empty because waiting is the whole step.
            current_ = topLevelNamed(objectName);
            return currentIsActive();
        },
        [] {});
}

DialogScript &DialogScript::type(const QString &text)
{
    return add(
        "type \"" + text + "\"", [this] { return currentIsActive(); },
        [text] {
            for (qsizetype i = 0; i < text.size(); ++i) {
                // Characters below 0x80 go through keyClick, which maps the Latin-1 character to
                // its key.
                if (text[i].unicode() < 0x80) {
                    QTest::keyClick(keyTarget(), text[i].toLatin1());
                    continue;
                }
                // QTest knows the keys of ASCII only; any other character
                // comes as a key press with the character as its text, the
                // way an input method delivers it.
                const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
                QTest::sendKeyEvent(QTest::Click, keyTarget(), Qt::Key_unknown, text.mid(i, n),
                                    Qt::NoModifier);
                i += n - 1;
            }
        });
}

DialogScript &DialogScript::key(Qt::Key k, Qt::KeyboardModifiers modifiers)
{
    return add(
        "key " + QString::number(k, 16), [this] { return currentIsActive(); },
        [k, modifiers] { QTest::keyClick(keyTarget(), k, modifiers); });
}

DialogScript &DialogScript::click(const QString &childName)
{
    return add(
        "click " + childName, [this] { return currentIsActive(); },
        [this, childName] {
            // findChild searches all descendants by object name. A missing control fails the test,
            // but the script goes on.
            QWidget *child = current_->findChild<QWidget *>(childName);
            if (!child) {
                ADD_FAILURE() << "no control named " << childName.toStdString();
                return;
            }
            QTest::mouseClick(child, Qt::LeftButton, Qt::NoModifier, child->rect().center());
        });
}

DialogScript &DialogScript::answer(QMessageBox::StandardButton button)
{
    return add(
        "answer a message box", [this] { return activeBox() != nullptr; },
        [this, button] {
            QMessageBox *box = activeBox();
            // Recorded before the click, which closes the box.
            record(box);
            QAbstractButton *b = box->button(button);
            if (!b) {
                ADD_FAILURE() << "the message box has no button " << button;
                return;
            }
            QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
        });
}

DialogScript &DialogScript::answerWithKey(Qt::Key k)
{
    return add(
        "answer a message box with a key", [this] { return activeBox() != nullptr; },
        [this, k] {
            record(activeBox());
            // The key goes to the box's focused control, or to the box itself.
            QTest::keyClick(keyTarget(), k);
        });
}

DialogScript &DialogScript::check(std::function<void(QWidget *)> probe)
{
    return add(
        "check", [this] { return currentIsActive(); },
        [this, probe = std::move(probe)] { probe(current_); });
}

void DialogScript::record(QMessageBox *box)
{
    // Qt names the label of the paragraph under the text, and makes it only
    // when there is one.
    const auto *detail = box->findChild<QLabel *>("qt_msgbox_informativelabel");
    // Initialised in field order; the two empty vectors are filled below.
    SeenMessageBox seen{box->icon(),
                        box->windowTitle(),
                        box->text(),
                        box->textFormat(),
                        {},
                        box->standardButton(box->defaultButton()),
                        {},
                        box->informativeText(),
                        detail ? detail->textFormat() : Qt::PlainText};
    for (QAbstractButton *b : box->buttons())
        seen.buttons.push_back(box->standardButton(b));
    // QMessageBox::buttons() does not keep the visual order; the layout does.
    std::sort(seen.buttons.begin(), seen.buttons.end(), [box](auto a, auto b) {
        return box->button(a)->x() < box->button(b)->x();
    });
    for (QMessageBox::StandardButton b : seen.buttons)
        seen.buttonTexts.push_back(box->button(b)->text());
    boxes_.push_back(std::move(seen));
}

void DialogScript::start()
{
    // Bumping run_ makes timers left over from an earlier run do nothing. next_ is not reset, so a
    // second run goes on from the first run's next step.
    running_ = true;
    timedOut_ = false;
    ++run_;
    schedule();
    QTimer::singleShot(timeoutMs_, &context_, [this, run = run_] {
        if (run == run_)
            watchdog();
    });
}

// Only a flag: timers still fire, but tick() and watchdog() return at once.
void DialogScript::stop() { running_ = false; }

void DialogScript::schedule()
{
    // context_ is the receiver, so a timer still pending when the script is destroyed never runs.
    QTimer::singleShot(kTickMs, &context_, [this, run = run_] {
        if (run == run_)
            tick();
    });
}

void DialogScript::tick()
{
    // Nothing is left to do once every step has played or the watchdog has fired.
    if (!running_ || timedOut_ || next_ == steps_.size())
        return;
    Step &step = steps_[next_];
    // An unready step is polled again on the next tick; later steps wait behind it.
    if (!step.ready()) {
        schedule();
        return;
    }
    // Moving past the step before acting means a tick inside a nested loop the act opens plays the
    // next step, not this one again.
    ++next_;
    // Schedule first: the act may open a nested modal loop in which the
    // following steps must go on.
    schedule();
    step.act();
}

void DialogScript::watchdog()
{
    if (!running_)
        return;
    timedOut_ = true;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->isVisible())
            continue;
        // Checked before QDialog, which a QMessageBox also is; boxes end with NoButton, other
        // dialogs with kWatchdogResult.
        if (auto *box = qobject_cast<QMessageBox *>(w))
            box->done(QMessageBox::NoButton);
        else if (auto *dialog = qobject_cast<QDialog *>(w))
            dialog->done(kWatchdogResult);
    }
    // Code under test may open another dialog at once; keep ending them.
    QTimer::singleShot(100, &context_, [this, run = run_] {
        if (run == run_)
            watchdog();
    });
}

QString DialogScript::report() const
{
    QString r;
    if (timedOut_)
        r += QStringLiteral("watchdog fired; ");
    if (next_ < steps_.size())
        r += QStringLiteral("stopped before step %1 (%2)").arg(next_ + 1).arg(steps_[next_].what);
    else
        r += QStringLiteral("all %1 steps played").arg(steps_.size());
    return r;
}

} // namespace gatehold::testing
