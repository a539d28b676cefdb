#include "app/monitor/PanelDot.h"

#include <QPainter>

#include "app/monitor/ToneColor.h"

namespace lumetry {

PanelDot::PanelDot(Tone tone, QWidget* parent) : QWidget(parent), tone_(tone) { setFixedSize(6, 6); }

void PanelDot::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(toneColor(tone_)());
    p.drawEllipse(QRectF(0, 0, 6, 6));
}

}  // namespace lumetry

#include "moc_PanelDot.cpp"
