/*
 * Paints a window background as three layers: a flat colour, then two radial glows that fade out
 * from opposite corners.
 */
#include "app/kit/AuroraSurface.h"

#include <QPainter>
#include <QRadialGradient>

#include "app/kit/Theme.h"

namespace lumetry {

AuroraSurface::AuroraSurface(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

void AuroraSurface::paint(QPainter& painter, const QRectF& area)
{
    painter.save();
    painter.fillRect(area, Theme::win());
    const double w = area.width();
    const auto glow = [&](QPointF centre, double radius, const Theme::Color& color, double opacity) {
        // An area without width has no glow to draw.
        if (radius <= 0) return;
        QRadialGradient g(centre, radius);
        QColor from = color.withOpacity(opacity);
        QColor to = from;
        // The glow ends in its own colour at alpha 0, so just the opacity fades. For a width of
        // 1000 the radii are 720 and 680.
        to.setAlphaF(0);
        g.setColorAt(0, from);
        g.setColorAt(1, to);
        painter.fillRect(area, g);
    };
    glow(area.topLeft(), 0.72 * w, Theme::accent, 0.14);
    glow(area.bottomRight(), 0.68 * w, Theme::violet, 0.10);
    painter.restore();
}

void AuroraSurface::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint(p, rect());
}

}  // namespace lumetry

#include "moc_AuroraSurface.cpp"
