#pragma once

// Our own small symbol set, drawn with paths, under the symbol names the
// screens use ("waveform.path.ecg", "bell", "chevron.right", ...). A glyph is
// drawn centred in a square box the size of the font it stands beside:
//     Glyph::paint(p, "magnifyingglass", QRectF(x, y, 11, 11), Theme::ink3());
// or shown as a widget with GlyphLabel. An unknown name draws nothing.

#include <QColor>
#include <QPixmap>
#include <QRectF>

#include <string_view>
#include <vector>

class QPainter;

namespace lumetry::Glyph {

bool exists(std::string_view name);
// Every name drawn, in alphabetical order.
std::vector<std::string_view> names();

// Draws into the largest square centred in `box`.
void paint(QPainter& painter, std::string_view name, const QRectF& box, const QColor& color);

// The glyph alone, `size` logical pixels square.
QPixmap pixmap(std::string_view name, int size, const QColor& color, qreal devicePixelRatio = 1);

}  // namespace lumetry::Glyph
