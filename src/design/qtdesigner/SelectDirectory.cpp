// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "SelectDirectory.h"

#include "Dialogs.h"
#include "TypedFileDialog_p.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

namespace gatehold {

namespace {

// cleanPath drops "." and "..", doubled separators and any trailing separator, and then exactly
// one separator is appended. "/home/u/data/" becomes "/home/u/data/" again, and the root "/"
// already ends with one, so it stays "/".
std::string WithTrailingSeparator(const QString &path)
{
    QString directory = QDir::toNativeSeparators(QDir::cleanPath(path));
    if (!directory.endsWith(QDir::separator()))
        directory += QDir::separator();
    return directory.toStdString();
}

// A confirmed name of a directory that does not exist, when the options
// allow one.
TypedFileDialog::Verdict JudgeMissing(const QString &path, TSelectDirOpts options)
{
    using Verdict = TypedFileDialog::Verdict;
    // Without sdAllowCreate, or when the path exists, QFileDialog's own checks decide.
    if (!options.testFlag(sdAllowCreate) || QFileInfo::exists(path))
        return Verdict::AsQtDecides;
    const std::string name = QDir::toNativeSeparators(path).toStdString();
    // With sdPrompt, any answer but Yes keeps the chooser open so that another directory can be
    // chosen.
    if (options.testFlag(sdPrompt)
        && MessageDlg("The directory " + name + " does not exist. Create it?", mtConfirmation,
                      {mbYes, mbNo}, 0)
               != mrYes)
        return Verdict::KeepOpen;
    // Without sdPerformCreate, the missing directory is accepted but not made, so the caller gets
    // a path that does not exist yet.
    if (!options.testFlag(sdPerformCreate))
        return Verdict::AcceptAsTyped;
    // mkpath also makes every missing parent; if it fails, the error is shown and the chooser
    // stays open.
    if (!QDir().mkpath(path)) {
        MessageDlg("Cannot create the directory " + name, mtError, {mbOK}, 0);
        return Verdict::KeepOpen;
    }
    return Verdict::AsQtDecides;
}

} // namespace

bool SelectDirectory(std::string &directory, TSelectDirOpts options, int /*helpContext*/)
{
    TypedFileDialog dialog(QApplication::activeWindow(), QStringLiteral("SelectDirectory"));
    // The options are captured by value, so the judge uses the options of this call.
    dialog.setJudge([options](const QString &path) { return JudgeMissing(path, options); });
    dialog.setWindowTitle(QStringLiteral("Select Directory"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // Read-only: no new, renamed or deleted directories.
    dialog.setOption(QFileDialog::ReadOnly, !options.testFlag(sdAllowCreate));
    // With an empty directory, the chooser starts wherever QFileDialog starts by default.
    if (!directory.empty())
        dialog.setDirectory(QString::fromStdString(directory));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return false;
    directory = WithTrailingSeparator(chosen.first());
    return true;
}

} // namespace gatehold
