// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

#include "Component.h"

#include <QFlags>

#include <string>

namespace gatehold {

enum TOpenOption {
    // Choosing a file leaves the program's current directory as it was;
    // without it, the chosen file's directory becomes the current one.
    ofNoChangeDir = 0x1,
    // The chosen file's directory must exist.
    ofPathMustExist = 0x2,
    // The chosen file must exist (so its directory must, too).
    ofFileMustExist = 0x4,
    // The person may resize the dialog.
    ofEnableSizing = 0x8,
};
Q_DECLARE_FLAGS(TOpenOptions, TOpenOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TOpenOptions)

// A modal dialog (window name "OpenDialog") in which the person chooses one
// file to open. Strings are UTF-8.
class TOpenDialog : public TComponent {
    Q_OBJECT
    Q_PROPERTY(std::string FileName READ FileName WRITE SetFileName)
    Q_PROPERTY(std::string Filter READ Filter WRITE SetFilter)
    Q_PROPERTY(std::string InitialDir READ InitialDir WRITE SetInitialDir)
    Q_PROPERTY(std::string Title READ Title WRITE SetTitle)

public:
    explicit TOpenDialog(TComponent *owner = nullptr);
    ~TOpenDialog() override;

    // Preselected when the dialog opens: a name in InitialDir, or a full path.
    // After Execute has returned true, the full path of the chosen file.
    std::string FileName() const { return fileName_; }
    void SetFileName(const std::string &value) { fileName_ = value; }
    // Pairs of a description and its masks, all separated by '|'; masks are
    // separated by ';': "Tables (*.db)|*.db;*.DB|All files|*". The person
    // sees the descriptions, and only the files that a mask of the chosen one
    // matches (letter case aside). Empty: all files.
    std::string Filter() const { return filter_; }
    void SetFilter(const std::string &value) { filter_ = value; }
    // Where the dialog opens; empty: the current directory.
    std::string InitialDir() const { return initialDir_; }
    void SetInitialDir(const std::string &value) { initialDir_ = value; }
    // The window title; empty: the dialog's own.
    std::string Title() const { return title_; }
    void SetTitle(const std::string &value) { title_ = value; }
    // ofEnableSizing unless changed.
    TOpenOptions Options() const noexcept { return options_; }
    void SetOptions(TOpenOptions value) noexcept { options_ = value; }

    // Shows the dialog over the active window; true when the person chose a
    // file, false when he cancelled (FileName then stays as it was).
    bool Execute();

private:
    std::string fileName_;
    std::string filter_;
    std::string initialDir_;
    std::string title_;
    TOpenOptions options_ = ofEnableSizing;
};

} // namespace gatehold
