// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

// The person at the keyboard of the built QML example: a Qt generic plugin
// that the program loads at start (QT_QPA_GENERIC_PLUGINS), so the program
// runs exactly as built. It types the administrator's name and password into
// the module's login form, reads who the window says is logged in, and
// closes it. A message under the form (a refused login, a table that cannot
// open) ends the program with status 2 and its text; nothing done within a
// minute, with 3.

#include <QGenericPlugin>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

[[noreturn]] void fail(int status, const QString &why)
{
    std::fprintf(stderr, "qml example driver: %s\n", qPrintable(why));
    std::fflush(stderr);
    _exit(status);
}

// Items declared in a window are the window's QObject children, not its
// content item's.
QQuickItem *item(QQuickWindow *window, const char *name)
{
    const QString objectName = QString::fromLatin1(name);
    if (auto *found = window->findChild<QQuickItem *>(objectName))
        return found;
    return window->contentItem()->findChild<QQuickItem *>(objectName);
}

// Keys go to the window's item with the focus, as a person's would.
void typeKeys(QWindow *window, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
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
        for (QWindow *w : QGuiApplication::topLevelWindows()) {
            auto *window = qobject_cast<QQuickWindow *>(w);
            if (!window || !window->isVisible())
                continue;
            // The offscreen platform may never make it active: the keys go
            // to the window all the same.
            if (!window->isActive())
                window->requestActivate();
            QQuickItem *message = item(window, "message");
            if (message && message->isVisible())
                fail(2, "the form said: " + message->property("text").toString());
            QQuickItem *who = item(window, "who");
            if (who && who->isVisible()) {
                done_ = "the window said: " + who->property("text").toString();
                std::printf("%s\n", qPrintable(done_));
                std::fflush(stdout);
                window->close();
                tick_.stop();
                return;
            }
            QQuickItem *name = item(window, "userName");
            QQuickItem *password = item(window, "password");
            if (!typed_ && name && password && name->isVisible()) {
                typed_ = true;
                const QString typed = qEnvironmentVariable("QML_EXAMPLE_ADMIN_PASSWORD");
                // The name, Enter to the password, the password, Enter.
                name->forceActiveFocus();
                typeKeys(window, QStringLiteral("admin"));
                QTest::keyClick(window, Qt::Key_Return);
                typeKeys(window, typed.isEmpty() ? QStringLiteral("admin") : typed);
                QTest::keyClick(window, Qt::Key_Return);
                done_ = "typed the login";
            }
        }
    }

    QTimer tick_;
    QString done_ = "the start";
    bool typed_ = false;
};

} // namespace

class QmlExampleDriver : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "QmlExampleDriver.json")

public:
    QObject *create(const QString &, const QString &) override { return new Person; }
};

#include "QmlExampleDriver.moc"
