// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

#include <QImage>
#include <QPalette>
#include <QString>

namespace gatehold::testing {

// Checks that a picture of a window shows more than its background (the
// colour at `background`): at least one pixel in `share` differs, so text
// was drawn, which needs a font. With GATEHOLD_SCREENSHOTS naming a
// directory, the picture is written there as `file` (README.md and docs/ show them).
void KeepPicture(const QImage &image, const QString &file, QPoint background, int share);

// The dark palette the tests and pictures use with the Fusion style, as an
// application with a dark theme sets it: light text on dark grey, greyed
// text when disabled.
QPalette DarkPalette();

} // namespace gatehold::testing
