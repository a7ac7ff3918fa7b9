// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "OpeningAhead_p.h"

#include "Form.h"
#include "PasswordCheckAhead_p.h"

#include <QEvent>
#include <QMetaObject>

#include <utility>

namespace gatehold {

namespace {

// Runs `then` from the event loop once `window` has painted for the first
// time; it is the window's child, and goes with it.
class AfterFirstPaint : public QObject {
public:
    AfterFirstPaint(QWidget *window, std::function<void()> then)
        : QObject(window), then_(std::move(then))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // Queued, so the paint of the whole window is done first.
            QMetaObject::invokeMethod(this, std::move(then_), Qt::QueuedConnection);
        }
        return false;
    }

private:
    std::function<void()> then_;
};

} // namespace

TOpeningAhead::TOpeningAhead(const std::string &location, const std::string &tableName,
                             const std::vector<TFieldDef> &needs, std::function<void()> open)
    : check_(TPasswordCheckAhead::Prepare(location, tableName, needs)), open_(std::move(open))
{
}

TOpeningAhead::~TOpeningAhead() = default;

void TOpeningAhead::StartAfterFirstPaint(TForm *form)
{
    if (!check_)
        return;
    // Argon2id's memory is faulted in as it is allocated, which stalls this
    // thread's own mappings (fonts, the first paint): the check starts once
    // the window is on screen and ready for typing.
    new AfterFirstPaint(form, [this, form = QPointer<TForm>(form)] {
        if (!check_)
            return; // finished before the window painted
        check_->Start([this, form] {
            try {
                open_();
            } catch (...) {
                failed_ = std::current_exception();
                if (form)
                    form->SetModalResult(mrCancel);
            }
        });
    });
}

void TOpeningAhead::Finish()
{
    if (!check_)
        return;
    // Joins the worker; its `done`, not yet delivered, is dropped with it.
    check_.reset();
    if (failed_)
        std::rethrow_exception(std::exchange(failed_, nullptr));
    open_();
}

} // namespace gatehold
