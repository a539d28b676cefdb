#include "app/kit/FocusRing.h"

#include <QPainter>
#include <QWidget>

namespace lumetry::FocusRing {

bool shown(const QWidget& widget)
{
    return widget.hasFocus() && widget.window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void keyboardMoved(QWidget& widget) { widget.window()->setAttribute(Qt::WA_KeyboardFocusChange); }

void paint(QPainter& painter, const QRectF& rect, double radius, const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, width));
    const double half = width / 2;
    const QRectF ring = rect.adjusted(half, half, -half, -half);
    const double r = std::max(0.0, std::min(radius - half, std::min(ring.width(), ring.height()) / 2));
    painter.drawRoundedRect(ring, r, r);
    painter.restore();
}

}  // namespace lumetry::FocusRing
