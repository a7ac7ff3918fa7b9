// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

/// \file
/// The widget that stands in for TGatehold on a form made in Qt Designer.

#include "gatehold_widgets_export.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

namespace gatehold {

class TGatehold;

/// \brief TGatehold on a form made in Qt Designer.
///
/// The component is not a widget, so this widget stands in for it on the
/// form: it owns the component and hands it the six properties the .ui
/// stores, in the order they are stored. In the designer it shows the
/// component's palette bitmap; at run time it is hidden, and once the form is
/// set up (when the form is first shown, or else when the event loop next
/// runs) it calls the component's Loaded, so that AutoLogin logs in as it
/// does from a component description.
///
/// TablePassword here is the name of an environment variable that holds the
/// table password, never the password itself: a .ui is a source file, and no
/// secret belongs in one.
///
/// The setters raise nothing: what the component raises goes to
/// Application->HandleException (Guarded), as uic's code cannot catch it.
class GATEHOLD_WIDGETS_EXPORT TGateholdWidget : public QWidget {
    Q_OBJECT
    /// TGatehold::UseAppDir.
    Q_PROPERTY(bool UseAppDir READ UseAppDir WRITE setUseAppDir)
    /// TGatehold::AutoLogin.
    Q_PROPERTY(bool AutoLogin READ AutoLogin WRITE setAutoLogin)
    /// TGatehold::DatabaseName; when none is set, "db" and the widget's
    /// object name, so that two forms do not share one.
    Q_PROPERTY(QString DatabaseName READ DatabaseName WRITE setDatabaseName)
    /// TGatehold::TableDir.
    Q_PROPERTY(QString TableDir READ TableDir WRITE setTableDir)
    /// The name of the environment variable that holds TGatehold::TablePassword.
    Q_PROPERTY(QString TablePassword READ TablePassword WRITE setTablePassword)
    /// TGatehold::TableName.
    Q_PROPERTY(QString TableName READ TableName WRITE setTableName)

public:
    /// At run time.
    explicit TGateholdWidget(QWidget *parent = nullptr);
    /// In a form designer: the component is in design mode (csDesigning), so
    /// nothing logs in and a table that cannot be opened says nothing.
    static TGateholdWidget *CreateForDesigner(QWidget *parent);
    ~TGateholdWidget() override;

    /// \return The component this widget owns and stands in for.
    TGatehold *Component() const noexcept;
    /// \return Whether it was made for a form designer.
    bool Designing() const noexcept;

    /// \return The #UseAppDir property.
    bool UseAppDir() const;
    /// Sets the #UseAppDir property.
    void setUseAppDir(bool value);
    /// \return The #AutoLogin property.
    bool AutoLogin() const;
    /// Sets the #AutoLogin property.
    void setAutoLogin(bool value);
    /// \return The #DatabaseName property.
    QString DatabaseName() const;
    /// Sets the #DatabaseName property.
    void setDatabaseName(const QString &value);
    /// \return The #TableDir property.
    QString TableDir() const;
    /// Sets the #TableDir property.
    void setTableDir(const QString &value);
    /// \return The #TablePassword property: a variable's name.
    QString TablePassword() const;
    /// Names the environment variable that holds the table password, and
    /// hands the component its value; "" for no password.
    void setTablePassword(const QString &variable);
    /// \return The #TableName property.
    QString TableName() const;
    /// Sets the #TableName property.
    void setTableName(const QString &value);

    /// \return The palette bitmap's size in a designer; nothing at run time.
    QSize sizeHint() const override;

protected:
    /// Runs the component's Loaded once the form is set up.
    bool event(QEvent *event) override;
    /// Draws the palette bitmap in a designer.
    void paintEvent(QPaintEvent *event) override;

private:
    TGateholdWidget(QWidget *parent, bool designing);
    // Runs the component's Loaded, once.
    void FinishLoading();

    struct Private;
    std::unique_ptr<Private> const d;
};

/// \return The palette bitmap of TGatehold (32 by 32, 16 colours), from the
///         library's resources.
GATEHOLD_WIDGETS_EXPORT QPixmap GateholdBitmap();

} // namespace gatehold
