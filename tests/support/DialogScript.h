// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

// Drives modal dialogs and message boxes as a person at the keyboard would.
//
//   DialogScript person;
//   person.waitFor("TLogin").type("master").key(Qt::Key_Return)
//         .type("wrong").key(Qt::Key_Return)
//         .answer(QMessageBox::Ok)          // records the warning, presses OK
//         .key(Qt::Key_Escape);
//   bool ok = person.run([&] { return component.Login(); });
//   EXPECT_TRUE(person.completed()) << person.report();
//
// Steps are played one per event-loop turn inside whatever modal loop is
// running, so a step may open a nested loop (a message box) and the next
// steps still run. Each step waits until its window is the active modal
// window, re-activating it after a message box as the offscreen platform
// does not. A watchdog ends every dialog and box with kWatchdogResult when
// the script does not finish in time, so a broken focus rule fails a test
// instead of hanging it.

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace gatehold::testing {

inline constexpr int kWatchdogResult = 99;

struct SeenMessageBox {
    QMessageBox::Icon icon;
    QString caption;
    QString text;
    Qt::TextFormat format;
    std::vector<QMessageBox::StandardButton> buttons; // as they stand in the box
    QMessageBox::StandardButton defaultButton;
    std::vector<QString> buttonTexts; // of `buttons`, in the same order
    QString detail; // the paragraph under the text, empty for none
    Qt::TextFormat detailFormat;
};

class DialogScript {
public:
    explicit DialogScript(int timeoutMs = 10000);
    ~DialogScript();
    DialogScript(const DialogScript &) = delete;
    DialogScript &operator=(const DialogScript &) = delete;

    // Waits until a top-level window with this object name is shown and
    // active; later steps act on it.
    DialogScript &waitFor(const QString &objectName);
    // Types into the focused control of the current window; any characters,
    // not only those of ASCII.
    DialogScript &type(const QString &text);
    DialogScript &key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // A left click in the middle of the named control of the current window.
    DialogScript &click(const QString &childName);
    // Waits for a message box, records it and presses `button` with the mouse.
    DialogScript &answer(QMessageBox::StandardButton button);
    // Waits for a message box, records it and presses a key in it.
    DialogScript &answerWithKey(Qt::Key key);
    // Runs `probe` on the current window at this point of the script.
    DialogScript &check(std::function<void(QWidget *window)> probe);

    // Plays the script while `action` runs (action shows the dialogs).
    template <class F>
    auto run(F &&action)
    {
        start();
        struct Stop {
            DialogScript *s;
            ~Stop() { s->stop(); }
        } stop{this};
        return action();
    }

    bool completed() const { return next_ == steps_.size() && !timedOut_; }
    bool timedOut() const { return timedOut_; }
    const std::vector<SeenMessageBox> &boxes() const { return boxes_; }
    // What was left undone, for a failure message.
    QString report() const;

private:
    struct Step {
        QString what;
        std::function<bool()> ready; // may be polled many times
        std::function<void()> act;
    };

    DialogScript &add(QString what, std::function<bool()> ready, std::function<void()> act);
    bool currentIsActive();
    QMessageBox *activeBox();
    void record(QMessageBox *box);
    void start();
    void stop();
    void schedule();
    void tick();
    void watchdog();

    std::vector<Step> steps_;
    std::size_t next_ = 0;
    QPointer<QWidget> current_;
    std::vector<SeenMessageBox> boxes_;
    int timeoutMs_;
    unsigned run_ = 0; // timers of an earlier run do nothing
    bool running_ = false;
    bool timedOut_ = false;
    QObject context_; // pending timers are dropped with it
};

} // namespace gatehold::testing
