// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

#include <DialogScript.h>
#include <Gatehold.h>

#include <QString>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>

namespace gatehold::testing {

// A form in a form designer holding one TGatehold with a table password, and
// beside it the directories d1 and d2: d1 holds the users table users.db, d2
// holds users.db and staff.db. Each table's one user tells which file it is:
// "d1 users", "d2 users", "d2 staff". LastTableDir is empty, as when a
// designer has just loaded the library.
class DesignTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The directory with its trailing separator, as the editors give it.
    std::string dir(const std::string &name) const;
    // Whose table the component has open, or "closed".
    std::string openTable() const;

    QTemporaryDir root_;
    TDataModule form_;
    TGatehold *gatehold_ = nullptr; // owned by form_
};

// The directory a file dialog shows, and the text of its file name.
QString ShownDirectory(QWidget *fileDialog);
QString FileNameText(QWidget *fileDialog);

} // namespace gatehold::testing
