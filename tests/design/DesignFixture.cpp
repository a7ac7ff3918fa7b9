// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "DesignFixture.h"

#include <Table.h>
#include <TableFile.h>
#include <UsersTableFile.h>

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>

namespace gatehold::testing {

namespace {
// The one password every fixture table is created with and the component is given, so the
// component can open any of the three tables.
const std::string kTablePassword = "s3cret";
}

void DesignTest::SetUp()
{
    ASSERT_TRUE(root_.isValid());
    ASSERT_TRUE(QDir(root_.path()).mkdir("d1") && QDir(root_.path()).mkdir("d2"));
    const std::pair<const char *, const char *> tables[] = {
        {"d1/users.db", "d1 users"}, {"d2/users.db", "d2 users"}, {"d2/staff.db", "d2 staff"}};
    // Each table gets a single user whose name says which file it is, which is what openTable
    // reads back.
    for (const auto &[file, user] : tables)
        CreateUsersTable(root_.filePath(file).toStdString(), kTablePassword,
                         {{user, "", "", 0}}, TKdfLimit::Min);
    // LastTableDir is shared across tests, so it is cleared in both SetUp and TearDown to keep one
    // test's choice out of the next.
    LastTableDir.clear();
    form_.SetDesigning(true);
    gatehold_ = new TGatehold(&form_);
    gatehold_->SetTablePassword(kTablePassword);
}

void DesignTest::TearDown()
{
    LastTableDir.clear();
}

std::string DesignTest::dir(const std::string &name) const
{
    // For example, dir("d1") gives "<root>/d1/".
    return root_.filePath(QString::fromStdString(name)).toStdString() + "/";
}

std::string DesignTest::openTable() const
{
    auto *table = gatehold_->findChild<TTable *>();
    // Missing and inactive tables both read as "closed".
    if (!table || !table->Active())
        return "closed";
    // Each table holds one row, so the first row names the file.
    table->First();
    return table->FieldByName("User Name").AsString();
}

QString ShownDirectory(QWidget *fileDialog)
{
    const auto *dialog = qobject_cast<QFileDialog *>(fileDialog);
    // The fallback text keeps a failed comparison readable instead of dereferencing null.
    return dialog ? dialog->directory().absolutePath() : QStringLiteral("<not a file dialog>");
}

QString FileNameText(QWidget *fileDialog)
{
    const auto *edit = fileDialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    return edit ? edit->text() : QStringLiteral("<no file name>");
}

} // namespace gatehold::testing
