// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#pragma once

#include <QIcon>
#include <QPalette>
#include <QStringList>

#include <functional>

class QPainter;

namespace gatehold {

// The icon theme's icon of the first of `themeNames` it has; else a 16×16
// glyph that `draw` paints with the colour it is given, once in the palette's
// enabled button-text colour and once in its disabled one, so that both
// states follow the palette (a dark one too). `draw` gets an antialiased
// painter on a transparent pixmap.
QIcon PaletteIcon(const QStringList &themeNames, const QPalette &palette,
                  const std::function<void(QPainter &p, const QColor &ink)> &draw);

} // namespace gatehold
