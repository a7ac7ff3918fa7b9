// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

#include "DataSource.h"
#include "gatehold_widgets_export.h"

#include <QLineEdit>
#include <QPointer>

#include <string>

namespace gatehold {

// An edit bound to one field of a data source's current row. It shows the
// field's value; typing puts the row into edit state (when the data source
// edits automatically) and writes the field as the text changes. A read-only
// edit, or one on a read-only field, takes no typing, and shows it: its
// background is the window's, not an edit's.
class GATEHOLD_WIDGETS_AUTOTEST_EXPORT TDBEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)

public:
    explicit TDBEdit(QWidget *parent = nullptr);
    ~TDBEdit() override;

    TDataSource *DataSource() const noexcept { return source_; }
    void SetDataSource(TDataSource *source);
    std::string DataField() const { return dataField_; }
    void SetDataField(const std::string &fieldName);
    QString dataField() const { return QString::fromStdString(dataField_); }
    void setDataField(const QString &fieldName) { SetDataField(fieldName.toStdString()); }

    // When not empty, shown instead of the value (which then cannot be
    // typed over), so that a value that must not be read keeps its place
    // without showing even its length.
    QString MaskText() const { return maskText_; }
    void SetMaskText(const QString &maskText);

protected:
    void changeEvent(QEvent *event) override;

private:
    TField *Field() const;
    // The background of an edit, or the window's while read-only, from the
    // palette the edit inherits.
    void ShowReadOnly();
    void Reload();
    void Typed(const QString &text);

    QPointer<TDataSource> source_;
    std::string dataField_;
    QString maskText_;
    bool writing_ = false; // the edit itself is writing the field
    bool lookingReadOnly_ = false;
    bool settingPalette_ = false; // ShowReadOnly's own palette change
};

} // namespace gatehold
