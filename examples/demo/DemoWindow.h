#pragma once

#include <QWidget>

class QLabel;

namespace gatehold {
class TGatehold;
}

// The demo's main window: who is logged in, three functions guarded by
// access levels, and the person's own password.
class DemoWindow : public QWidget {
    Q_OBJECT

public:
    explicit DemoWindow(gatehold::TGatehold &security, QWidget *parent = nullptr);

private:
    void showUser();
    void tryFunction(const QString &name, int level);

    gatehold::TGatehold &security_;
    QLabel *user_;
    QLabel *outcome_;
};
