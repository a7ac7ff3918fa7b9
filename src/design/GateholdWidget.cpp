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

TGateholdWidget::TGateholdWidget(QWidget *parent) : TGateholdWidget(parent, false) {}

TGateholdWidget *TGateholdWidget::CreateForDesigner(QWidget *parent)
{
    auto *standIn = new TGateholdWidget(parent, true);
    // A database name of its own from the start, as a component put on a
    // form gets, so that its editors can connect it; one designer may hold
    // several.
    static int made = 0;
    standIn->component_->SetDatabaseName("dbUsers" + std::to_string(++made));
    return standIn;
}

TGateholdWidget::TGateholdWidget(QWidget *parent, bool designing)
    : QWidget(parent), component_(new TGatehold), designing_(designing)
{
    component_->SetDesigning(designing);
    component_->BeginLoading();
    // The component takes the object's name, which uic sets first of all.
    connect(this, &QObject::objectNameChanged, this, [this](const QString &name) {
        try {
            component_->SetName(name.toStdString());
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

TGateholdWidget::~TGateholdWidget()
{
    delete component_;
}

bool TGateholdWidget::UseAppDir() const { return component_->UseAppDir(); }

void TGateholdWidget::setUseAppDir(bool value) { component_->SetUseAppDir(value); }

bool TGateholdWidget::AutoLogin() const { return component_->AutoLogin(); }

void TGateholdWidget::setAutoLogin(bool value) { component_->SetAutoLogin(value); }

QString TGateholdWidget::DatabaseName() const
{
    return QString::fromStdString(component_->DatabaseName());
}

void TGateholdWidget::setDatabaseName(const QString &value)
{
    Guarded([&] { component_->SetDatabaseName(value.toStdString()); });
}

QString TGateholdWidget::TableDir() const { return QString::fromStdString(component_->TableDir()); }

void TGateholdWidget::setTableDir(const QString &value)
{
    Guarded([&] {
        EnsureDatabaseName();
        component_->SetTableDir(value.toStdString());
    });
}

// A form whose component was given no DatabaseName (the designer stores only
// what was changed) names its database after the component, so that two
// components on two forms do not share one.
void TGateholdWidget::EnsureDatabaseName()
{
    if (component_->DatabaseName().empty())
        component_->SetDatabaseName("db" + (objectName().isEmpty() ? std::string("Gatehold")
                                                                    : objectName().toStdString()));
}

void TGateholdWidget::setTablePassword(const QString &variable)
{
    tablePasswordVariable_ = variable;
    Guarded([&] {
        const std::string name = variable.toStdString();
        // The reference, not the value, is what a description of the
        // component would store.
        component_->SetEnvironmentReference("TablePassword", name);
        component_->SetTablePassword(
            name.empty() ? std::string() : qEnvironmentVariable(name.c_str()).toStdString());
    });
}

QString TGateholdWidget::TableName() const
{
    return QString::fromStdString(component_->TableName());
}

void TGateholdWidget::setTableName(const QString &value)
{
    Guarded([&] {
        EnsureDatabaseName();
        component_->SetTableName(value.toStdString());
    });
}

QSize TGateholdWidget::sizeHint() const
{
    return designing_ ? QSize(32, 32) : QSize(0, 0);
}

bool TGateholdWidget::event(QEvent *event)
{
    // The form is about to be shown: every stored value has been applied.
    if (event->type() == QEvent::Polish && !designing_)
        FinishLoading();
    return QWidget::event(event);
}

void TGateholdWidget::FinishLoading()
{
    if (loaded_)
        return;
    loaded_ = true;
    Guarded([&] { component_->EndLoading(); });
}

void TGateholdWidget::paintEvent(QPaintEvent *)
{
    if (!designing_)
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, GateholdBitmap());
}

} // namespace gatehold
