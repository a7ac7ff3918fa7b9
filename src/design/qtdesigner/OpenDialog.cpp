// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "OpenDialog.h"

#include "Dialogs.h"
#include "TypedFileDialog_p.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

namespace gatehold {

namespace {

// "Tables (*.db)|*.db;*.DB" as QFileDialog takes it: "Tables (*.db) (*.db *.DB)",
// whose last parentheses hold the masks and are not shown.
QStringList NameFilters(const std::string &filter)
{
    // Parts are taken two at a time as a description and its masks, and an odd last part is
    // dropped. "Tables (*.db)|*.db;*.DB|All files|*" gives "Tables (*.db) (*.db *.DB)" and "All
    // files (*)". An empty filter splits into one empty part, so the list is empty.
    const QStringList parts = QString::fromStdString(filter).split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        // Empty masks, such as the one after a trailing ';', are dropped; spaces around masks, as
        // in "*.db; *.DB", are trimmed.
        QStringList masks = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString &mask : masks)
            mask = mask.trimmed();
        filters.append(parts[i] + QStringLiteral(" (") + masks.join(u' ') + u')');
    }
    return filters;
}

// Only the file's directory is tested. When it exists, QFileDialog's own checks decide, and in
// AnyFile mode they take a new file name.
TypedFileDialog::Verdict PathMustExist(const QString &path)
{
    const QFileInfo file(path);
    if (file.absoluteDir().exists())
        return TypedFileDialog::Verdict::AsQtDecides;
    // Worded as QFileDialog words a missing file.
    MessageDlg(QDir::toNativeSeparators(file.absolutePath()).toStdString()
                   + "\nPath not found.\nPlease verify the correct path name was given.",
               mtWarning, {mbOK}, 0);
    return TypedFileDialog::Verdict::KeepOpen;
}

} // namespace

TOpenDialog::TOpenDialog(TComponent *owner) : TComponent(owner) {}

TOpenDialog::~TOpenDialog() = default;

bool TOpenDialog::Execute()
{
    TypedFileDialog dialog(QApplication::activeWindow(), QStringLiteral("OpenDialog"));
    // The judge is set only when the path must exist but the file need not. With ofFileMustExist,
    // ExistingFile mode already refuses a missing file.
    if (options_.testFlag(ofPathMustExist) && !options_.testFlag(ofFileMustExist))
        dialog.setJudge(PathMustExist);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(options_.testFlag(ofFileMustExist) ? QFileDialog::ExistingFile
                                                          : QFileDialog::AnyFile);
    // The descriptions say what the masks are; Qt would show the masks twice.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    if (const QStringList filters = NameFilters(filter_); !filters.isEmpty())
        dialog.setNameFilters(filters);
    if (!title_.empty())
        dialog.setWindowTitle(QString::fromStdString(title_));
    if (!initialDir_.empty())
        dialog.setDirectory(QString::fromStdString(initialDir_));
    if (!fileName_.empty())
        dialog.selectFile(QString::fromStdString(fileName_));
    dialog.setSizeGripEnabled(options_.testFlag(ofEnableSizing));
    // Without sizing, the dialog is fixed at the size it has before it is shown.
    if (!options_.testFlag(ofEnableSizing))
        dialog.setFixedSize(dialog.size());

    // On cancel, fileName_ is left as it was.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return false;
    const QFileInfo file(chosen.first());
    // The stored name is absolute and uses native separators, whatever was typed.
    fileName_ = QDir::toNativeSeparators(file.absoluteFilePath()).toStdString();
    // The program's current directory becomes the chosen file's directory unless ofNoChangeDir is
    // set.
    if (!options_.testFlag(ofNoChangeDir))
        QDir::setCurrent(file.absolutePath());
    return true;
}

} // namespace gatehold
