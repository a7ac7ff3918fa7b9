// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

#include <QImage>
#include <QString>

namespace gatehold::testing {

// Checks that a picture of a window shows more than its background (the
// colour at `background`): at least one pixel in `share` differs, so text
// was drawn, which needs a font. With GATEHOLD_SCREENSHOTS naming a
// directory, the picture is written there as `file` (README.md and docs/ show them).
void KeepPicture(const QImage &image, const QString &file, QPoint background, int share);

} // namespace gatehold::testing
