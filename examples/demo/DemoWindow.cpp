// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "DemoWindow.h"

#include <gatehold/Application.h>
#include <gatehold/Gatehold.h>

#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTranslator>
#include <QVBoxLayout>

using namespace gatehold;

namespace {

// The demo's functions and the weakest level each is open to; the buttons
// and the Access Levels screen both read them from here.
struct Function {
    const char *name;
    int level;
};
constexpr Function kPayroll{QT_TRANSLATE_NOOP("DemoWindow", "Payroll"), 0};
constexpr Function kReports{QT_TRANSLATE_NOOP("DemoWindow", "Reports"), 3};
constexpr Function kNoticeBoard{QT_TRANSLATE_NOOP("DemoWindow", "Notice board"), 10};
constexpr Function kAdministration{QT_TRANSLATE_NOOP("DemoWindow", "Users Administration"), 0};
constexpr Function kFunctions[] = {kPayroll, kReports, kNoticeBoard, kAdministration};

// The demo's own texts, in the language of the catalog installed
// (InstallDemoTranslator), English without one.
QString Tr(const char *text)
{
    return QCoreApplication::translate("DemoWindow", text);
}

QString Label(const Function &f)
{
    return Tr("%1 (level %2)").arg(Tr(f.name)).arg(f.level);
}

// Gives `window` the keyboard. A window manager does that when a window
// opens or a dialog over it closes; without one (a bare X server, a kiosk)
// nothing does, and the person's keys go nowhere.
void Activate(QWidget *window)
{
    if (!window->isVisible() || QApplication::activeModalWidget())
        return;
    window->raise();
    window->activateWindow();
}

QPushButton *AddButton(QLayout *layout, const QString &text, std::function<void()> action)
{
    auto *button = new QPushButton(text);
    layout->addWidget(button);
    // The component's dialogs and table may raise; the person sees an error box.
    // Whatever dialog the action showed has closed by the time it returns.
    QObject::connect(button, &QPushButton::clicked, button,
                     [button, action = std::move(action)] {
                         Guarded(action);
                         Activate(button->window());
                     });
    return button;
}

// A name as the window shows it: a user name or real name may be thousands of
// characters long, and the window must stay on the screen with its buttons.
QString Shown(const std::string &name, const QFont &font)
{
    return QFontMetrics(font).elidedText(QString::fromStdString(name), Qt::ElideRight,
                                         DemoWindow::kNameWidth);
}

} // namespace

DemoWindow::DemoWindow(TGatehold &security, QWidget *parent)
    : QWidget(parent), security_(security), user_(new QLabel), outcome_(new QLabel)
{
    setObjectName("DemoWindow");
    setWindowTitle(Tr("Gatehold demo"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(user_);

    auto *functions = new QGroupBox(Tr("Functions, each open to one access level and stronger ones"));
    auto *row = new QHBoxLayout(functions);
    for (const Function &f : {kPayroll, kReports, kNoticeBoard})
        AddButton(row, Label(f), [this, f] { tryFunction(Tr(f.name), f.level); });
    layout->addWidget(functions);

    auto *admin = new QHBoxLayout;
    AddButton(admin, Label(kAdministration), [this] {
        tryFunction(Tr(kAdministration.name), kAdministration.level, [this] { security_.UsersAdm(); });
    });
    layout->addLayout(admin);
    // The administration window's Access Levels button shows the demo's own
    // screen: which function each level may use.
    security_.SetOnShowAcessLevels([this](QObject *) { showAccessLevels(); });
    layout->addWidget(outcome_);

    auto *own = new QHBoxLayout;
    AddButton(own, Tr("Change my password"), [this] { security_.ChangeUserPassword(); });
    AddButton(own, Tr("Log in as someone else"), [this] {
        if (security_.Login()) {
            showUser();
            return;
        }
        // Cancelled, or three wrong tries: the component says no more than that.
        const std::string &still = security_.CurrentUser().UserName;
        outcome_->setText(
            still.empty() ? Tr("Log in as someone else: no one logged in.")
                          : Tr("Log in as someone else: no one new logged in (cancelled, or "
                               "three tries failed); %1 is still logged in.")
                                .arg(Shown(still, outcome_->font())));
    });
    AddButton(own, Tr("Quit"), [this] { close(); });
    layout->addLayout(own);
    showUser();
}

void DemoWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        Activate(this);
}

void DemoWindow::showUser()
{
    const TUser &user = security_.CurrentUser();
    QFont bold = user_->font();
    bold.setBold(true);
    user_->setText(Tr("Logged in: <b>%1</b> (%2), user %3, access level %4")
                       .arg(Shown(user.UserName, bold).toHtmlEscaped(),
                            Shown(user.RealName, user_->font()).toHtmlEscaped())
                       .arg(user.UserId)
                       .arg(user.AccessLevel));
    outcome_->clear();
}

void DemoWindow::tryFunction(const QString &name, int level, const std::function<void()> &action)
{
    if (!security_.AccessLevelOK(level)) {
        outcome_->setText(Tr("%1: refused; it needs level %2 or stronger.").arg(name).arg(level));
        return;
    }
    outcome_->setText(Tr("%1: allowed.").arg(name));
    if (action)
        action();
}

void DemoWindow::showAccessLevels()
{
    QDialog screen(this);
    screen.setObjectName("AccessLevels");
    screen.setWindowTitle(Tr("Access Levels"));
    auto *layout = new QVBoxLayout(&screen);
    layout->addWidget(new QLabel(Tr("Which of the demo's functions each access level may use")));
    auto *grid = new QTableWidget(11, int(std::size(kFunctions)), &screen);
    grid->setObjectName("levels");
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int c = 0; c < int(std::size(kFunctions)); ++c)
        grid->setHorizontalHeaderItem(c, new QTableWidgetItem(Tr(kFunctions[c].name)));
    for (int level = 0; level <= 10; ++level) {
        // Level 10 passes only the checks open to everyone (AccessLevelOK(10)).
        grid->setVerticalHeaderItem(
            level, new QTableWidgetItem(level == 10 ? Tr("Level 10 (weakest)")
                                                    : Tr("Level %1").arg(level)));
        // A function open to level n is open to n and every stronger level.
        for (int c = 0; c < int(std::size(kFunctions)); ++c)
            grid->setItem(level, c,
                          new QTableWidgetItem(level <= kFunctions[c].level ? Tr("yes") : QStringLiteral("-")));
    }
    grid->resizeColumnsToContents();
    grid->resizeRowsToContents();
    layout->addWidget(grid);
    auto *close = new QPushButton(Tr("Close"));
    QObject::connect(close, &QPushButton::clicked, &screen, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
    screen.resize(560, 330);
    screen.exec();
    // Back to the window that opened the screen (the administration window).
    if (QWidget *caller = QApplication::activeModalWidget())
        caller->activateWindow();
}

bool InstallDemoTranslator(const QLocale &locale)
{
    static QTranslator translator;
    QCoreApplication::removeTranslator(&translator);
    if (!translator.load(locale, QStringLiteral("demo"), QStringLiteral("_"),
                         QStringLiteral(":/demo/i18n")))
        return false;
    QCoreApplication::installTranslator(&translator);
    return true;
}

void RemoveDemoTranslator()
{
    InstallDemoTranslator(QLocale::c()); // finds no catalog: English again
}
