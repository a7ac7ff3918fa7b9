// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "Pictures.h"

#include <QDir>

#include <gtest/gtest.h>

namespace gatehold::testing {

void KeepPicture(const QImage &image, const QString &file, QPoint background, int share)
{
    SCOPED_TRACE(file.toStdString());
    const QRgb plain = image.pixel(background);
    int other = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            other += image.pixel(x, y) != plain;
    EXPECT_GT(other, image.width() * image.height() / share);

    if (const QString dir = qEnvironmentVariable("GATEHOLD_SCREENSHOTS"); !dir.isEmpty()) {
        EXPECT_TRUE(image.save(QDir(dir).filePath(file), "PNG"));
    }
}

} // namespace gatehold::testing
