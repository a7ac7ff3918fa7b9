// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// The person at the keyboard of the built quickstart (and of the demo, which
// it only logs in to, as GATEHOLD_DRIVER_USER and GATEHOLD_DRIVER_PASSWORD): a Qt generic plugin
// that the program loads at start (QT_QPA_GENERIC_PLUGINS), so the program
// runs exactly as built. It types the administrator's name and password into
// the login dialog, runs a guarded function from the menu, answers its box,
// opens the administration window from the menu and leaves it, and closes
// the window. Any other box (an error, a refused login) ends the
// program with status 2 and its text; nothing done within a minute, with 3.

#include <QApplication>
#include <QDialog>
#include <QGenericPlugin>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

// The window takes the keys once it is active, with no box over it; one that
// is only visible is activated, and looked at again at the next tick.
bool ready(QWidget *w)
{
    if (QApplication::activeModalWidget() && QApplication::activeModalWidget() != w)
        return false;
    if (!w->isActiveWindow()) {
        w->activateWindow();
        return false;
    }
    return true;
}

// Keys go where a person's would: to the widget with the focus.
void typeKeys(const QString &text)
{
    QWidget *focus = QApplication::focusWidget();
    QTest::keyClicks(focus ? focus : QApplication::activeWindow(), text);
}

void press(Qt::Key key)
{
    QWidget *focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : QApplication::activeWindow(), key);
}

[[noreturn]] void fail(int status, const QString &why)
{
    std::fprintf(stderr, "quickstart driver: %s\n", qPrintable(why));
    std::fflush(stderr);
    _exit(status);
}

class Person : public QObject {
public:
    Person()
    {
        connect(&tick_, &QTimer::timeout, this, &Person::look);
        tick_.start(50);
        QTimer::singleShot(60000, this, [this] { fail(3, "nothing to do since: " + done_); });
    }

private:
    void look()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || !ready(w))
                continue;
            if (auto *box = qobject_cast<QMessageBox *>(w)) {
                if (box->icon() != QMessageBox::Information || !guarded_)
                    fail(2, "a box said: " + box->text());
                done_ = "the guarded function said: " + box->text();
                std::printf("%s\n", qPrintable(done_));
                press(Qt::Key_Return);
                answered_ = true;
                return;
            }
            if (w->objectName() == "UsersAdministration" && !adminClosed_) {
                // Open as the administrator sees it; Escape leaves it as
                // Exit does.
                done_ = "the administration window opened";
                std::printf("%s\n", qPrintable(done_));
                adminClosed_ = true;
                press(Qt::Key_Escape);
                return;
            }
            if (w->objectName() == "DemoWindow") {
                // The demo's window: who it says is logged in, and done.
                const auto *who = w->findChild<QLabel *>();
                done_ = "the window said: " + (who ? who->text() : QString());
                std::printf("%s\n", qPrintable(done_));
                std::fflush(stdout);
                w->close();
                return;
            }
            if (w->objectName() == "Login" && !typed_) {
                typed_ = true;
                // The quickstart's administrator, or whom the test names.
                const QString user = qEnvironmentVariable("GATEHOLD_DRIVER_USER");
                QString password = qEnvironmentVariable("GATEHOLD_DRIVER_PASSWORD");
                if (password.isEmpty())
                    password = qEnvironmentVariable("QUICKSTART_ADMIN_PASSWORD");
                // The name, Enter to the password, the password, Enter.
                typeKeys(user.isEmpty() ? QStringLiteral("admin") : user);
                press(Qt::Key_Return);
                typeKeys(password.isEmpty() ? QStringLiteral("admin") : password);
                press(Qt::Key_Return);
                done_ = "typed the login";
                return;
            }
            if (auto *window = qobject_cast<QMainWindow *>(w)) {
                if (!guarded_) {
                    const auto *who = qobject_cast<QLabel *>(window->centralWidget());
                    done_ = "the window said: " + (who ? who->text() : QString());
                    std::printf("%s\n", qPrintable(done_));
                    QMenu *work = window->menuBar()->findChildren<QMenu *>().value(0);
                    QAction *report = work ? work->actions().value(0) : nullptr;
                    if (!report || !report->isEnabled())
                        fail(2, "the guarded function is closed to the administrator");
                    guarded_ = true;
                    // Its box runs a loop of its own: not inside this look.
                    QTimer::singleShot(0, report, &QAction::trigger);
                } else if (answered_ && !adminOpened_) {
                    // The administrator's own menu entry, as he would.
                    QAction *users = nullptr;
                    for (QMenu *menu : window->menuBar()->findChildren<QMenu *>())
                        for (QAction *action : menu->actions())
                            if (action->text().contains("Users") && action->isVisible())
                                users = action;
                    if (!users)
                        fail(2, "no Users entry for the administrator");
                    adminOpened_ = true;
                    QTimer::singleShot(0, users, &QAction::trigger);
                } else if (adminClosed_ && !QApplication::activeModalWidget()) {
                    std::fflush(stdout);
                    window->close();
                }
                return;
            }
        }
    }

    QTimer tick_;
    QString done_ = "the start";
    bool typed_ = false;
    bool guarded_ = false;
    bool answered_ = false;
    bool adminOpened_ = false;
    bool adminClosed_ = false;
};

} // namespace

class QuickstartDriver : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "QuickstartDriver.json")

public:
    QObject *create(const QString &, const QString &) override { return new Person; }
};

#include "QuickstartDriver.moc"
