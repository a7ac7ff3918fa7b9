// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

#include <QFileDialog>
#include <QString>

#include <functional>

namespace gatehold {

// Qt's own file dialog as the library's choosers show it: Qt's widgets, never
// the desktop's, so that it looks and answers the keyboard alike everywhere,
// and what is typed into the file name is what is confirmed.
class TypedFileDialog : public QFileDialog {
public:
    // What becomes of a confirmed file or directory.
    enum class Verdict {
        KeepOpen,     // refused; the dialog has said why
        AsQtDecides,  // QFileDialog's own checks (a missing file is refused there)
        AcceptAsTyped // taken as it is, whether it exists or not
    };
    using Judge = std::function<Verdict(const QString &path)>;

    // `objectName` lets a person's script find the window.
    TypedFileDialog(QWidget *parent, const QString &objectName);

    // Sees the absolute path of each confirmed entry before the dialog takes it.
    void setJudge(Judge judge) { judge_ = std::move(judge); }

    void accept() override;

private:
    Judge judge_;
};

} // namespace gatehold
