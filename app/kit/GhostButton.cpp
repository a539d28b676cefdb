/*
 * Draws nothing behind its label until pressed, then a faint capsule of the same tint that colours
 * the label.
 */
#include "app/kit/GhostButton.h"

#include <QPainter>

namespace lumetry {

GhostButton::GhostButton(const QString& text, const Theme::Color& tint, QWidget* parent)
    : CompactButton(text, 9, 3, parent), tint_(tint)
{}

void GhostButton::setTint(const Theme::Color& tint)
{
    tint_ = tint;
    update();
}

void GhostButton::paintBackground(QPainter& painter, const QRectF& rect, bool pressed)
{
    if (!pressed) return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint_.withOpacity(0.14));
    // Half the height as radius rounds the ends fully: 22 px high gives 11.
    painter.drawRoundedRect(rect, rect.height() / 2, rect.height() / 2);
}

QColor GhostButton::labelColor() const { return tint_(); }

}  // namespace lumetry

#include "moc_GhostButton.cpp"
