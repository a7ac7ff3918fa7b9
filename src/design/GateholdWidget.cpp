// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "GateholdWidget.h"

#include "Application.h"
#include "Exceptions.h"
#include "Gatehold.h"

#include <QEvent>
#include <QPainter>
#include <QPixmap>

namespace gatehold {

QPixmap GateholdBitmap()
{
    return QPixmap(QStringLiteral(":/gatehold/TGATEHOLD"));
}

struct GATEHOLD_WIDGETS_NO_EXPORT TGateholdWidget::Private {
    std::unique_ptr<TGatehold> component;
    QString tablePasswordVariable;
    bool designing = false;
    bool loaded = false;
};

TGateholdWidget::TGateholdWidget(QWidget *parent) : TGateholdWidget(parent, false) {}

TGateholdWidget *TGateholdWidget::CreateForDesigner(QWidget *parent)
{
    auto *standIn = new TGateholdWidget(parent, true);
    // A database name of its own from the start, as a component put on a
    // form gets, so that its editors can connect it; one designer may hold
    // several.
    static int made = 0;
    standIn->d->component->SetDatabaseName("dbUsers" + std::to_string(++made));
    return standIn;
}

TGateholdWidget::TGateholdWidget(QWidget *parent, bool designing)
    : QWidget(parent), d(std::make_unique<Private>())
{
    d->component = std::make_unique<TGatehold>();
    d->designing = designing;
    d->component->SetDesigning(designing);
    d->component->BeginLoading();
    // The component takes the object's name, which uic sets first of all.
    connect(this, &QObject::objectNameChanged, this, [this](const QString &name) {
        try {
            d->component->SetName(name.toStdString());
        } catch (const Exception &) {
            // Not an identifier: the component stays unnamed, as it may.
        }
    });
    if (designing) {
        setFixedSize(sizeHint());
    } else {
        // Nothing to see at run time; the form's own show must not show it.
        hide();
        // A form that is never shown still gets its component loaded.
        QMetaObject::invokeMethod(this, &TGateholdWidget::FinishLoading, Qt::QueuedConnection);
    }
}

TGateholdWidget::~TGateholdWidget() = default;

TGatehold *TGateholdWidget::Component() const noexcept { return d->component.get(); }
bool TGateholdWidget::Designing() const noexcept { return d->designing; }
QString TGateholdWidget::TablePassword() const { return d->tablePasswordVariable; }

bool TGateholdWidget::UseAppDir() const { return d->component->UseAppDir(); }

void TGateholdWidget::setUseAppDir(bool value) { d->component->SetUseAppDir(value); }

bool TGateholdWidget::AutoLogin() const { return d->component->AutoLogin(); }

void TGateholdWidget::setAutoLogin(bool value) { d->component->SetAutoLogin(value); }

QString TGateholdWidget::DatabaseName() const
{
    return QString::fromStdString(d->component->DatabaseName());
}

void TGateholdWidget::setDatabaseName(const QString &value)
{
    Guarded([&] { d->component->SetDatabaseName(value.toStdString()); });
}

QString TGateholdWidget::TableDir() const { return QString::fromStdString(d->component->TableDir()); }

void TGateholdWidget::setTableDir(const QString &value)
{
    Guarded([&] { d->component->SetTableDir(value.toStdString()); });
}

void TGateholdWidget::setTablePassword(const QString &variable)
{
    d->tablePasswordVariable = variable;
    Guarded([&] {
        const std::string name = variable.toStdString();
        // The reference, not the value, is what a description of the
        // component would store.
        d->component->SetEnvironmentReference("TablePassword", name);
        d->component->SetTablePassword(
            name.empty() ? std::string() : qEnvironmentVariable(name.c_str()).toStdString());
    });
}

QString TGateholdWidget::TableName() const
{
    return QString::fromStdString(d->component->TableName());
}

void TGateholdWidget::setTableName(const QString &value)
{
    Guarded([&] { d->component->SetTableName(value.toStdString()); });
}

QSize TGateholdWidget::sizeHint() const
{
    return d->designing ? QSize(32, 32) : QSize(0, 0);
}

bool TGateholdWidget::event(QEvent *event)
{
    // The form is about to be shown: every stored value has been applied.
    if (event->type() == QEvent::Polish && !d->designing)
        FinishLoading();
    return QWidget::event(event);
}

void TGateholdWidget::FinishLoading()
{
    if (d->loaded)
        return;
    d->loaded = true;
    Guarded([&] { d->component->EndLoading(); });
}

void TGateholdWidget::paintEvent(QPaintEvent *)
{
    if (!d->designing)
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, GateholdBitmap());
}

} // namespace gatehold
