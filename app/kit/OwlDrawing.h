#pragma once

// The owl of the tray icon and the brand mark, drawn from paths on a square
// of 308 design units (y pointing down): ear tufts and body, two wings turned
// outward, two eye holes that let the background through, and two pupils.
//     OwlDrawing::paint(p, 4.0 / 77.0, Theme::ink());   // 16 px high
//     p.fillPath(OwlDrawing::path(size / 308.0), gradient);

#include <QBrush>
#include <QPainterPath>

class QPainter;

namespace lumetry::OwlDrawing {

inline constexpr double designSize = 308;

// The whole owl as one filled path (non-zero winding), eyes already cut out.
QPainterPath path(double scale);

// Its outline alone: the owl with the eye holes filled.
QPainterPath silhouette(double scale);

// Fills the owl at the painter's origin.
void paint(QPainter& painter, double scale, const QBrush& brush);

}  // namespace lumetry::OwlDrawing
