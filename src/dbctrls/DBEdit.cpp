// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "DBEdit.h"

#include "Application.h"
#include "DataLink_p.h"
#include "FieldText_p.h"

#include <QApplication>
#include <QEvent>

namespace gatehold {

using dbctrls::FieldText;

TDBEdit::TDBEdit(QWidget *parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textEdited, this, &TDBEdit::Typed);
}

TDBEdit::~TDBEdit() = default;

void TDBEdit::SetDataSource(TDataSource *source)
{
    if (dbctrls::Bind(this, source_, source, [this](TDataSource *s) {
            connect(s, &TDataSource::DataChanged, this, [this](TField *field) {
                if (!field || field == Field())
                    Reload();
            });
            connect(s, &TDataSource::StateChanged, this, &TDBEdit::Reload);
        }))
        Reload();
}

void TDBEdit::SetDataField(const std::string &fieldName)
{
    dataField_ = fieldName;
    Reload();
}

void TDBEdit::SetMaskText(const QString &maskText)
{
    maskText_ = maskText;
    Reload();
}

TField *TDBEdit::Field() const
{
    TDataSet *set = dbctrls::ActiveDataSet(source_);
    return set ? set->FindField(dataField_) : nullptr;
}

void TDBEdit::Reload()
{
    if (writing_)
        return;
    TField *field = Field();
    QString text;
    if (field && !maskText_.isEmpty())
        text = maskText_;
    else if (field)
        Guarded([&] { text = FieldText(field->AsString(), field->DataType()); });
    // Typing is taken only where it can be written.
    setReadOnly(!field || field->ReadOnly() || !maskText_.isEmpty());
    if (isReadOnly() != lookingReadOnly_)
        ShowReadOnly();
    if (text != QLineEdit::text())
        setText(text);
}

void TDBEdit::ShowReadOnly()
{
    lookingReadOnly_ = isReadOnly();
    // Only the background is the edit's own; every other colour it inherits,
    // so that a new palette from the window still reaches it.
    QPalette look;
    if (lookingReadOnly_) {
        const QPalette inherited =
            parentWidget() ? parentWidget()->palette() : QApplication::palette(this);
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            look.setColor(group, QPalette::Base, inherited.color(group, QPalette::Window));
    }
    settingPalette_ = true;
    setPalette(look);
    settingPalette_ = false;
}

void TDBEdit::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    // A new palette from the window (a dark one): the read-only look
    // follows it.
    if (event->type() == QEvent::PaletteChange && !settingPalette_ && lookingReadOnly_)
        ShowReadOnly();
}

void TDBEdit::Typed(const QString &text)
{
    TField *field = Field();
    if (!field || isReadOnly())
        return;
    const int cursor = cursorPosition();
    writing_ = true;
    bool written = false;
    // Going into edit state reads the row again; what was typed is put back
    // over it and written.
    Guarded([&] {
        if (source_->Edit()) {
            field->SetAsString(dbctrls::FieldValue(text, field->DataType()));
            written = true;
        }
    });
    writing_ = false;
    if (!written) {
        Reload(); // refused: the edit shows what the row holds
        return;
    }
    if (QLineEdit::text() != text)
        setText(text);
    setCursorPosition(cursor);
}

} // namespace gatehold
