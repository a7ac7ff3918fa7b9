// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "Pictures.h"

#include <QColor>
#include <QDir>

#include <gtest/gtest.h>

namespace gatehold::testing {

// The background colour is read once at `background`, and every pixel that differs from it in any
// way counts toward `other`.
void KeepPicture(const QImage &image, const QString &file, QPoint background, int share)
{
    SCOPED_TRACE(file.toStdString());
    const QRgb plain = image.pixel(background);
    int other = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            other += image.pixel(x, y) != plain;
    // The threshold uses integer division. For a 200×100 picture with share 50, more than 20000/50
    // = 400 pixels must differ, so a window showing only its background fails.
    EXPECT_GT(other, image.width() * image.height() / share);

    // Saving is skipped when the variable is unset or empty. Otherwise `file` is joined onto that
    // directory and a failed save also fails the test.
    if (const QString dir = qEnvironmentVariable("GATEHOLD_SCREENSHOTS"); !dir.isEmpty()) {
        EXPECT_TRUE(image.save(QDir(dir).filePath(file), "PNG"));
    }
}

QPalette DarkPalette()
{
    QPalette dark;
    for (const auto &[role, colour] :
         {std::pair{QPalette::Window, QColor(53, 53, 53)}, {QPalette::WindowText, Qt::white},
          {QPalette::Base, QColor(35, 35, 35)}, {QPalette::AlternateBase, QColor(53, 53, 53)},
          {QPalette::Text, Qt::white}, {QPalette::Button, QColor(53, 53, 53)},
          {QPalette::ButtonText, Qt::white}, {QPalette::Highlight, QColor(42, 130, 218)},
          {QPalette::HighlightedText, Qt::black}})
        dark.setColor(role, colour);
    // This loop must run after the first one: setColor(role, colour) sets every colour group, so
    // doing it the other way round would let the first loop overwrite these disabled greys.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(QPalette::Disabled, role, QColor(127, 127, 127));
    return dark;
}

} // namespace gatehold::testing
