// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include <FileNames.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace gatehold {
namespace {

// The path keeps everything up to and including the last '/', and the name keeps the rest. So
// "data/" gives path "data/" and an empty name, and "app" gives an empty path.
TEST(FileNames, SplitAtTheLastSeparator)
{
    struct Case {
        const char *fileName, *path, *name;
    };
    const Case cases[] = {
        {"/usr/local/bin/app", "/usr/local/bin/", "app"},
        {"/app", "/", "app"},
        {"app", "", "app"},
        {"data/", "data/", ""},
        {"rel/dir/users.db", "rel/dir/", "users.db"},
        {"", "", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ExtractFilePath(c.fileName), c.path) << c.fileName;
        EXPECT_EQ(ExtractFileName(c.fileName), c.name) << c.fileName;
        // Path plus name always rebuilds the input.
        EXPECT_EQ(ExtractFilePath(c.fileName) + ExtractFileName(c.fileName), c.fileName);
    }
}

// Only a real directory counts, with or without a trailing slash. A regular file, a missing path
// and the empty string all give false.
TEST(FileNames, DirectoryExistsOnlyForDirectories)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path().toStdString();
    // An empty file is enough to give a path that exists but is not a directory.
    QFile file(dir.filePath("plain.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    EXPECT_TRUE(DirectoryExists(root));
    EXPECT_TRUE(DirectoryExists(root + "/"));
    EXPECT_FALSE(DirectoryExists(root + "/plain.txt"));
    EXPECT_FALSE(DirectoryExists(root + "/missing"));
    EXPECT_FALSE(DirectoryExists(""));
}

} // namespace
} // namespace gatehold
