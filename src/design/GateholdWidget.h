// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

#include "gatehold_widgets_export.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

namespace gatehold {

class TGatehold;

// TGatehold on a form made in Qt Designer. The component is not a widget, so
// this widget stands in for it on the form: it owns the component and hands
// it the six properties the .ui stores, in the order they are stored. In the
// designer it shows the component's palette bitmap; at run time it is hidden,
// and once the form is set up (when the form is first shown, or else when
// the event loop next runs) it calls the component's Loaded, so that
// AutoLogin logs in as it does from a component description.
//
// TablePassword here is the name of an environment variable that holds the
// table password, never the password itself: a .ui is a source file, and no
// secret belongs in one.
class GATEHOLD_WIDGETS_EXPORT TGateholdWidget : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool UseAppDir READ UseAppDir WRITE setUseAppDir)
    Q_PROPERTY(bool AutoLogin READ AutoLogin WRITE setAutoLogin)
    Q_PROPERTY(QString DatabaseName READ DatabaseName WRITE setDatabaseName)
    Q_PROPERTY(QString TableDir READ TableDir WRITE setTableDir)
    Q_PROPERTY(QString TablePassword READ TablePassword WRITE setTablePassword)
    Q_PROPERTY(QString TableName READ TableName WRITE setTableName)

public:
    // At run time.
    explicit TGateholdWidget(QWidget *parent = nullptr);
    // In a form designer: the component is in design mode (csDesigning), so
    // nothing logs in and a table that cannot be opened says nothing.
    static TGateholdWidget *CreateForDesigner(QWidget *parent);
    ~TGateholdWidget() override;

    TGatehold *Component() const noexcept;
    bool Designing() const noexcept;

    bool UseAppDir() const;
    void setUseAppDir(bool value);
    bool AutoLogin() const;
    void setAutoLogin(bool value);
    QString DatabaseName() const;
    void setDatabaseName(const QString &value);
    QString TableDir() const;
    void setTableDir(const QString &value);
    QString TablePassword() const;
    void setTablePassword(const QString &variable);
    QString TableName() const;
    void setTableName(const QString &value);

    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    TGateholdWidget(QWidget *parent, bool designing);
    // Runs the component's Loaded, once.
    void FinishLoading();
    void EnsureDatabaseName();

    struct Private;
    std::unique_ptr<Private> const d;
};

// The palette bitmap of TGatehold (32 by 32, 16 colours), from the library's
// resources.
GATEHOLD_WIDGETS_EXPORT QPixmap GateholdBitmap();

} // namespace gatehold
