/*
 * Sizes the rings to a view and converts between points and arcs. forSize sets the radii that the
 * other methods read; hit goes from a point to an arc, while sector and middle go from an arc to
 * its shape and centre point.
 */
#include "app/space/SunburstGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lumetry {

SunburstGeometry SunburstGeometry::forSize(QSizeF size)
{
    SunburstGeometry g;
    g.center = QPointF(size.width() / 2, size.height() / 2);
    // A 200 by 100 view gives outer 42, hole 10.5 and rings 6.3 wide. The floor of 20 keeps
    // ringWidth above zero, as hit divides by it.
    g.outer = std::max(std::min(size.width(), size.height()) * 0.5 - 8, 20.0);
    g.hole = g.outer * 0.25;
    g.ringWidth = (g.outer - g.hole) / rings;
    return g;
}

SunburstGeometry::Hit SunburstGeometry::hit(QPointF point, const std::vector<SunburstArc>& arcs) const
{
    const double dx = point.x() - center.x();
    const double dy = point.y() - center.y();
    const double d = std::sqrt(dx * dx + dy * dy);
    Hit result;
    result.centre = d < hole;
    if (d < hole || d > outer) return result;
    const int ring = static_cast<int>((d - hole) / ringWidth) + 1;
    // With y growing downwards, these arguments put zero at twelve o'clock, clockwise: straight
    // left gives -90, then 270.
    double angle = std::atan2(dx, -dy) * 180.0 / std::numbers::pi;
    if (angle < 0) angle += 360.0;
    for (const SunburstArc& arc : arcs) {
        // The end is exclusive, so a shared boundary belongs to the arc starting there.
        if (arc.ring == ring && arc.startDegrees <= angle && angle < arc.endDegrees) {
            // Points into the caller's vector, so it lasts only while that stays unchanged.
            result.arc = &arc;
            break;
        }
    }
    return result;
}

QPainterPath SunburstGeometry::sector(const SunburstArc& arc) const
{
    const double inner = hole + ringWidth * (arc.ring - 1);
    const double outerRadius = inner + ringWidth;
    // Qt counts degrees anticlockwise from three o'clock.
    const double qtStart = 90.0 - arc.startDegrees;
    const double sweep = -(arc.endDegrees - arc.startDegrees);
    const QRectF outerBox(center.x() - outerRadius, center.y() - outerRadius, 2 * outerRadius, 2 * outerRadius);
    const QRectF innerBox(center.x() - inner, center.y() - inner, 2 * inner, 2 * inner);
    QPainterPath path;
    path.arcMoveTo(outerBox, qtStart);
    path.arcTo(outerBox, qtStart, sweep);
    // Runs back along the inner edge; arcTo adds the joining radial line.
    path.arcTo(innerBox, qtStart + sweep, -sweep);
    path.closeSubpath();
    return path;
}

QPointF SunburstGeometry::middle(const SunburstArc& arc) const
{
    const double r = hole + ringWidth * (arc.ring - 0.5);
    const double a = ((arc.startDegrees + arc.endDegrees) / 2 - 90) * std::numbers::pi / 180.0;
    return QPointF(center.x() + std::cos(a) * r, center.y() + std::sin(a) * r);
}

}  // namespace lumetry
