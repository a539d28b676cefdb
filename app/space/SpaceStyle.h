#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

#include "app/kit/Theme.h"

class QPainter;

namespace lumetry {

// The theme's colours, fonts and symbols under the names the disk-space
// views use, resolved at drawing time so they follow the appearance.
namespace SpaceStyle {

enum class Color {
    win,
    bar,
    panel,
    panel2,
    line,
    line2,
    ink,
    ink2,
    ink3,
    accent,
    accentInk,
    palette0,
    palette1,
    palette2,
    palette3,
    palette4,
    palette5
};
enum class Font { rowTitle, body, badge, metaMono, micro, microLabel };

QColor color(Color c);
// The theme's own colour, for widgets that resolve it at every paint.
const Theme::Color& token(Color c);
QColor withAlpha(QColor c, double opacity);
QFont font(Font f);
// The system font at a pixel size, optionally semibold.
QFont system(int pixelSize, bool semibold = false);

// Paints one named symbol ("trash", "folder.fill", ...) into the rectangle.
void symbol(QPainter& painter, const QString& name, const QRectF& rect, const QColor& color);

}  // namespace SpaceStyle
}  // namespace lumetry
