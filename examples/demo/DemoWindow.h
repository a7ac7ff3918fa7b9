// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

#include <QLocale>
#include <QWidget>

#include <functional>

class QLabel;

namespace gatehold {
class TGatehold;
}

// The demo's main window: who is logged in, three functions guarded by
// access levels, and the person's own password.
class DemoWindow : public QWidget {
    Q_OBJECT

public:
    // The widest a user name or real name is shown; longer ones are elided.
    static constexpr int kNameWidth = 240;

    explicit DemoWindow(gatehold::TGatehold &security, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showUser();
    // Runs `action` when the logged-in user may use the function, and says
    // whether he could.
    void tryFunction(const QString &name, int level, const std::function<void()> &action = {});
    void showAccessLevels();

    gatehold::TGatehold &security_;
    QLabel *user_;
    QLabel *outcome_;
};

// Installs the demo's own catalog for `locale` (German, Spanish, Brazilian
// Portuguese), next to the library's; whether there is one. The window's
// texts are read when it is made.
bool InstallDemoTranslator(const QLocale &locale);
// The demo's texts in English again.
void RemoveDemoTranslator();
