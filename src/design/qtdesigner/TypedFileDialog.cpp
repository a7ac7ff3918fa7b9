// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "TypedFileDialog_p.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>

namespace gatehold {

TypedFileDialog::TypedFileDialog(QWidget *parent, const QString &objectName)
    : QFileDialog(parent)
{
    setObjectName(objectName);
    setOption(QFileDialog::DontUseNativeDialog);
}

void TypedFileDialog::accept()
{
    // While a path is being typed, the view selects each entry its prefix
    // names, and may still hold one of them (a parent directory) when Enter
    // comes; a selection wins over the typed text in QFileDialog, so the
    // dialog would open that directory instead of taking the file.
    const auto *edit = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    const auto *view = findChild<QListView *>(QStringLiteral("listView"));
    if (edit && view && !edit->text().isEmpty())
        view->selectionModel()->clearSelection();

    Verdict verdict = Verdict::AsQtDecides;
    if (const QStringList chosen = selectedFiles(); judge_ && !chosen.isEmpty())
        verdict = judge_(chosen.first());
    switch (verdict) {
    case Verdict::KeepOpen:
        return;
    case Verdict::AsQtDecides:
        QFileDialog::accept();
        return;
    case Verdict::AcceptAsTyped:
        QDialog::accept();
        return;
    }
}

} // namespace gatehold
