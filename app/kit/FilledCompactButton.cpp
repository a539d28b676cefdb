/*
 * Fills in the paint hooks of CompactButton with a solid rounded background whose opacity shows
 * the button's state, while label and focus ring share one ink colour.
 */
#include "app/kit/FilledCompactButton.h"

#include "app/kit/FocusRing.h"

#include <QPainter>

namespace lumetry {

FilledCompactButton::FilledCompactButton(const QString& text, QWidget* parent) : CompactButton(text, 16, 8, parent) {}

void FilledCompactButton::setFill(const Theme::Color& fill)
{
    fill_ = fill;
    update();
}

void FilledCompactButton::paintBackground(QPainter& painter, const QRectF& rect, bool pressed)
{
    painter.setPen(Qt::NoPen);
    // Pressed is tested first: 0.85 while pressed, else 1.0 when enabled and 0.45 when disabled.
    painter.setBrush(fill_.withOpacity(pressed ? 0.85 : (isEnabled() ? 1.0 : 0.45)));
    painter.drawRoundedRect(rect, 8, 8);
}

QColor FilledCompactButton::labelColor() const { return Theme::accentInk(); }

void FilledCompactButton::paintFocus(QPainter& painter, const QRectF& rect)
{
    // On the fill an accent ring would vanish: the label's colour, a little inside.
    FocusRing::paint(painter, rect.adjusted(2, 2, -2, -2), 6, Theme::accentInk());
}

}  // namespace lumetry

#include "moc_FilledCompactButton.cpp"
