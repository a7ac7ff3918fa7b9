// SPDX-FileCopyrightText: 2026 The Gatehold authors
// SPDX-License-Identifier: MIT

#include "PaletteIcon_p.h"

#include <QPainter>
#include <QPixmap>

namespace gatehold {

QIcon PaletteIcon(const QStringList &themeNames, const QPalette &palette,
                  const std::function<void(QPainter &p, const QColor &ink)> &draw)
{
    // The first name the theme has wins and is returned as it is, so the palette plays no part in
    // that case.
    for (const QString &name : themeNames)
        if (QIcon::hasThemeIcon(name))
            return QIcon::fromTheme(name);
    QIcon drawn;
    // This makes two passes: the Normal mode is painted in the Active group's ink, and the
    // Disabled mode in the Disabled group's.
    for (const auto &[mode, group] :
         {std::pair{QIcon::Normal, QPalette::Active}, {QIcon::Disabled, QPalette::Disabled}}) {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p, palette.color(group, QPalette::ButtonText));
        // Painting is ended before the pixmap is added to the icon.
        p.end();
        drawn.addPixmap(pixmap, mode);
    }
    return drawn;
}

} // namespace gatehold
