// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

#include "Dialogs.h"
#include "gatehold_widgets_export.h"

#include <QDialog>

#include <functional>
#include <map>
#include <string>
#include <vector>
#include <memory>

class QAbstractButton;
class QLabel;

namespace gatehold {

// The base of the library's modal forms. It gives every form the same
// conventions:
// - ShowModal() returns the modal result: a button with a result, a handler
//   setting ModalResult, or Escape and the close box (mrCancel). Every
//   showing starts with no result.
// - KeyPreview: FormKeyDown sees each key pressed in a control before the
//   control does. By default Enter moves on to the next control, as Tab does;
//   Enter on a focused button presses the button instead.
// - No button is a default button: Enter in an edit never presses one.
// - FormActivate runs once per showing, before the person can type.
// - OnEnter and OnExit handlers run when the focus moves between controls of
//   the form, not when the window itself gains or loses the focus (a message
//   box opening over the form is not an exit).
// - The controls sit in layouts: the form keeps its designed client size
//   while its texts fit in it, and grows to what its layout needs when they
//   do not (a longer translation, a larger font), never cutting a text off.
//   The person cannot resize it either way.
// - The focus always shows, however it moved (Enter, a command, a click).
// - F1 lists the form's keys (Keys), in a message box.
// - It fits the available geometry of the screen it opens on: a form that
//   would not asks its own layout to be more compact first (Compact), and is
//   held to the screen after that. It is never narrower than its title.
class GATEHOLD_WIDGETS_AUTOTEST_EXPORT TForm : public QDialog {
    Q_OBJECT

public:
    explicit TForm(QWidget *owner = nullptr);
    ~TForm() override;

    TModalResult ShowModal();
    TModalResult ModalResult() const noexcept { return modalResult_; }
    // A result other than mrNone ends the showing once the event being
    // handled is done.
    void SetModalResult(TModalResult result);

protected:
    // Applies the conventions to the controls the .ui has built: the fixed
    // client size of a dialog frame (the designed one at least), no default
    // buttons, key preview and the focus handlers.
    void Prepare(int clientWidth, int clientHeight);
    // Fixes the size again at the designed client size or at what the layout
    // now needs, whichever is larger: after texts or fonts changed.
    void FitToLayout();
    void SetButtonModalResult(QAbstractButton *button, TModalResult result);
    void OnEnter(QWidget *control, std::function<void()> handler);
    void OnExit(QWidget *control, std::function<void()> handler);
    void OnClick(QAbstractButton *button, std::function<void()> handler);

    // A key, or keys, and what it does, for the list F1 shows.
    struct TKeyHelp {
        QString keys;     // as the platform names them
        std::string what; // from the string table
    };
    // Enter, Tab, Shift+Tab, Escape and F1, as every form has them; a form
    // with keys of its own adds them.
    virtual std::vector<TKeyHelp> Keys() const;
    // The list of Keys(), in a message box.
    void ShowKeys();

    virtual void FormActivate() {}
    // Lays the form out more compactly: called once, when its size first
    // does not fit its screen. Whether anything changed.
    virtual bool Compact() { return false; }
    // `key` is a Qt::Key; setting it to 0 keeps it from the control.
    virtual void FormKeyDown(QWidget *sender, int &key, Qt::KeyboardModifiers shift);

    // A text of the string table as a control's caption; the form's layout
    // makes room for it at the showing, so a longer translation is not cut
    // off.
    static void SetCaption(QLabel *label, int id);
    static void SetCaption(QAbstractButton *button, int id);
    void SetCaption(int id);

    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FinishShowing();
    // The designed size, or what the layout last measured if more, within
    // the screen.
    void FollowLayout();
    // Every container of the form measures its controls again.
    void RemeasureLayout();
    // What the layout needs, the designed size and the title's width.
    QSize Needed() const;
    // The screen's available size less the window manager's frame.
    QSize Room() const;

    TModalResult modalResult_ = mrNone;
    QSize designed_;
    bool compact_ = false;
    bool activating_ = false; // FormActivate is setting the showing's texts
    std::map<QWidget *, std::function<void()>> onEnter_;
    std::map<QWidget *, std::function<void()>> onExit_;
};

// Holds a form in its unit's variable (uLogin, uNewUser, ...) for one call,
// and frees it on every way out of the call.
template <class Form>
class HeldForm {
public:
    explicit HeldForm(Form *&variable) : variable_(variable), form_(new Form(nullptr))
    {
        variable_ = form_.get();
    }
    ~HeldForm() { variable_ = nullptr; }
    HeldForm(const HeldForm &) = delete;
    HeldForm &operator=(const HeldForm &) = delete;

    Form *operator->() const { return form_.get(); }

private:
    Form *&variable_;
    std::unique_ptr<Form> form_;
};

} // namespace gatehold
