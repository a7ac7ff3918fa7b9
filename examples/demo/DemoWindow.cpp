#include "DemoWindow.h"

#include <Application.h>
#include <Gatehold.h>

#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace gatehold;

namespace {

// The demo's functions and the weakest level each is open to; the buttons
// and the Access Levels screen both read them from here.
struct Function {
    const char *name;
    int level;
};
constexpr Function kPayroll{"Payroll", 0};
constexpr Function kReports{"Reports", 3};
constexpr Function kNoticeBoard{"Notice board", 10};
constexpr Function kAdministration{"Users Administration", 0};
constexpr Function kFunctions[] = {kPayroll, kReports, kNoticeBoard, kAdministration};

QString Label(const Function &f)
{
    return QString("%1 (level %2)").arg(f.name).arg(f.level);
}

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
    setObjectName("DemoWindow");
    setWindowTitle("Gatehold demo");
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(user_);

    auto *functions = new QGroupBox("Functions, each open to one access level and stronger ones");
    auto *row = new QHBoxLayout(functions);
    for (const Function &f : {kPayroll, kReports, kNoticeBoard})
        AddButton(row, Label(f), [this, f] { tryFunction(f.name, f.level); });
    layout->addWidget(functions);

    auto *admin = new QHBoxLayout;
    AddButton(admin, Label(kAdministration), [this] {
        tryFunction(kAdministration.name, kAdministration.level, [this] { security_.UsersAdm(); });
    });
    layout->addLayout(admin);
    // The administration window's Access Levels button shows the demo's own
    // screen: which function each level may use.
    security_.SetOnShowAcessLevels([this](QObject *) { showAccessLevels(); });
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

void DemoWindow::tryFunction(const QString &name, int level, const std::function<void()> &action)
{
    if (!security_.AccessLevelOK(level)) {
        outcome_->setText(name + QString(": refused; it needs level %1 or stronger.").arg(level));
        return;
    }
    outcome_->setText(name + ": allowed.");
    if (action)
        action();
}

void DemoWindow::showAccessLevels()
{
    QDialog screen(this);
    screen.setObjectName("AccessLevels");
    screen.setWindowTitle("Access Levels");
    auto *layout = new QVBoxLayout(&screen);
    layout->addWidget(new QLabel("Which of the demo's functions each access level may use"));
    auto *grid = new QTableWidget(11, int(std::size(kFunctions)), &screen);
    grid->setObjectName("levels");
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int c = 0; c < int(std::size(kFunctions)); ++c)
        grid->setHorizontalHeaderItem(c, new QTableWidgetItem(kFunctions[c].name));
    for (int level = 0; level <= 10; ++level) {
        grid->setVerticalHeaderItem(
            level, new QTableWidgetItem(level == 10 ? QString("10 (no access)")
                                                    : QString("Level %1").arg(level)));
        // A function open to level n is open to n and every stronger level.
        for (int c = 0; c < int(std::size(kFunctions)); ++c)
            grid->setItem(level, c,
                          new QTableWidgetItem(level <= kFunctions[c].level ? "yes" : "-"));
    }
    grid->resizeColumnsToContents();
    grid->resizeRowsToContents();
    layout->addWidget(grid);
    auto *close = new QPushButton("Close");
    QObject::connect(close, &QPushButton::clicked, &screen, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
    screen.resize(560, 330);
    screen.exec();
}
