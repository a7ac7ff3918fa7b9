#include "DemoWindow.h"

#include <Application.h>
#include <Gatehold.h>

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace gatehold;

namespace {

QPushButton *AddButton(QLayout *layout, const QString &text, std::function<void()> action)
{
    auto *button = new QPushButton(text);
    layout->addWidget(button);
    // The component's dialogs and table may raise; the person sees an error box.
    QObject::connect(button, &QPushButton::clicked, button,
                     [action = std::move(action)] { Guarded(action); });
    return button;
}

} // namespace

DemoWindow::DemoWindow(TGatehold &security, QWidget *parent)
    : QWidget(parent), security_(security), user_(new QLabel), outcome_(new QLabel)
{
    setWindowTitle("Gatehold demo");
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(user_);

    auto *functions = new QGroupBox("Functions, each open to one access level and stronger ones");
    auto *row = new QHBoxLayout(functions);
    AddButton(row, "Payroll (level 0)", [this] { tryFunction("Payroll", 0); });
    AddButton(row, "Reports (level 3)", [this] { tryFunction("Reports", 3); });
    AddButton(row, "Notice board (level 10)", [this] { tryFunction("Notice board", 10); });
    layout->addWidget(functions);
    layout->addWidget(outcome_);

    auto *own = new QHBoxLayout;
    AddButton(own, "Change my password", [this] { security_.ChangeUserPassword(); });
    AddButton(own, "Log in as someone else", [this] {
        security_.Login();
        showUser();
    });
    AddButton(own, "Quit", [this] { close(); });
    layout->addLayout(own);
    showUser();
}

void DemoWindow::showUser()
{
    const TUser &user = security_.CurrentUser();
    user_->setText(QString("Logged in: <b>%1</b> (%2), user %3, access level %4")
                       .arg(QString::fromStdString(user.UserName).toHtmlEscaped(),
                            QString::fromStdString(user.RealName).toHtmlEscaped())
                       .arg(user.UserId)
                       .arg(user.AccessLevel));
    outcome_->clear();
}

void DemoWindow::tryFunction(const QString &name, int level)
{
    if (security_.AccessLevelOK(level))
        outcome_->setText(name + ": allowed.");
    else
        outcome_->setText(name + QString(": refused; it needs level %1 or stronger.").arg(level));
}
