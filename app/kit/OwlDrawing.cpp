/*
 * Builds the owl from ellipses and curves in design units, then scales it to order. The silhouette
 * is the base of the full path, which cuts the eyes from it and adds the pupils. Each finished
 * shape is built once, on first use, and callers get a scaled copy.
 */
#include "app/kit/OwlDrawing.h"

#include <QPainter>
#include <QTransform>

namespace lumetry::OwlDrawing {
namespace {

// The transform applies to points in reverse order of the calls: centre to the origin, turn, then
// back, so the ellipse turns in place.
QPainterPath rotatedEllipse(const QRectF& rect, double degrees)
{
    QPainterPath e;
    e.addEllipse(rect);
    const QPointF c = rect.center();
    QTransform t;
    t.translate(c.x(), c.y());
    t.rotate(degrees);
    t.translate(-c.x(), -c.y());
    return t.map(e);
}

// Ear tufts, body and wings, without the eye holes.
QPainterPath designSilhouette()
{
    QPainterPath head;
    head.moveTo(66, 78);
    head.cubicTo(52, 40, 56, 16, 70, 12);
    head.cubicTo(84, 10, 102, 34, 112, 62);
    head.closeSubpath();
    head.moveTo(226, 78);
    head.cubicTo(240, 40, 236, 16, 222, 12);
    head.cubicTo(208, 10, 190, 34, 180, 62);
    head.closeSubpath();
    head.addEllipse(QRectF(32, 44, 228, 248));
    head.setFillRule(Qt::WindingFill);

    QPainterPath body = head.simplified();
    // With y pointing down, a positive angle turns clockwise, which swings this left wing's lower
    // end outward; the right wing mirrors it about x = 146.
    body = body.united(rotatedEllipse(QRectF(16, 146, 56, 116), 16));
    return body.united(rotatedEllipse(QRectF(220, 146, 56, 116), -16));
}

QPainterPath designPath()
{
    QPainterPath body = designSilhouette();
    QPainterPath eyes;
    eyes.addEllipse(QRectF(60, 78, 88, 88));
    eyes.addEllipse(QRectF(144, 78, 88, 88));
    // The eyes must be cut before the pupils are added, or the cut would remove the pupils as
    // well.
    body = body.subtracted(eyes);

    QPainterPath pupils;
    pupils.addEllipse(QRectF(88, 106, 44, 44));
    pupils.addEllipse(QRectF(160, 106, 44, 44));
    return body.united(pupils);
}

}  // namespace

QPainterPath path(double scale)
{
    static const QPainterPath design = designPath();
    return QTransform::fromScale(scale, scale).map(design);
}

QPainterPath silhouette(double scale)
{
    static const QPainterPath design = designSilhouette();
    return QTransform::fromScale(scale, scale).map(design);
}

void paint(QPainter& painter, double scale, const QBrush& brush)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path(scale), brush);
    painter.restore();
}

}  // namespace lumetry::OwlDrawing
