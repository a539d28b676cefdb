/*
 * Draws a fixed 6 px disc without an outline, asking the theme for the colour at each paint
 * instead of storing it.
 */
#include "app/monitor/PanelDot.h"

#include <QPainter>

#include "app/kit/Theme.h"

namespace lumetry {

PanelDot::PanelDot(std::optional<Health> health, QWidget* parent) : QWidget(parent), health_(health)
{
    setFixedSize(6, 6);
}

void PanelDot::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::healthColor(health_)());
    p.drawEllipse(QRectF(0, 0, 6, 6));
}

}  // namespace lumetry

#include "moc_PanelDot.cpp"
