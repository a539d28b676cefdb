#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace lumetry {

// The colours, fonts and symbols the disk-space views draw with, in one
// place, so that they follow the application's theme and appearance.
namespace SpaceStyle {

enum class Color {
    win, bar, panel, panel2, line, line2, ink, ink2, ink3, accent, accentInk,
    palette0, palette1, palette2, palette3, palette4, palette5
};
enum class Font { rowTitle, body, badge, metaMono, micro, microLabel };

QColor color(Color c);
QColor withAlpha(QColor c, double opacity);
QFont font(Font f);
// The system font at a pixel size, optionally semibold.
QFont system(int pixelSize, bool semibold = false);

// Draws in the dark appearance from now on (until the application theme takes over).
void setDark(bool dark);

// Paints one named symbol ("trash", "folder.fill", ...) into the rectangle.
void symbol(QPainter& painter, const QString& name, const QRectF& rect, const QColor& color);

}  // namespace SpaceStyle
}  // namespace lumetry
