/*
 * Paints an outlined capsule whose fill depends on the pressed state, and leaves the rest to
 * CompactButton.
 */
#include "app/kit/SecondaryCompactButton.h"

#include <QPainter>

namespace lumetry {

SecondaryCompactButton::SecondaryCompactButton(const QString& text, QWidget* parent)
    : CompactButton(text, 16, 8, parent)
{}

void SecondaryCompactButton::paintBackground(QPainter& painter, const QRectF& rect, bool pressed)
{
    // The 1 px outline is centred on its path, so half a pixel inwards keeps it whole inside rect.
    const QRectF r = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = r.height() / 2;
    painter.setPen(QPen(Theme::line2(), 1));
    painter.setBrush(pressed ? Theme::panel2() : Theme::panel());
    painter.drawRoundedRect(r, radius, radius);
}

QColor SecondaryCompactButton::labelColor() const { return Theme::ink2(); }

}  // namespace lumetry

#include "moc_SecondaryCompactButton.cpp"
