#include "app/kit/Card.h"

#include <QPainter>

#include <cmath>

namespace lumetry {

Card::Card(double padding, const Theme::Color& fill, QWidget* parent)
    : QWidget(parent), layout_(new QVBoxLayout(this)), fill_(fill)
{
    const int m = int(std::lround(padding));
    layout_->setContentsMargins(m, m, m, m);
    layout_->setSpacing(0);
}

void Card::setFill(const Theme::Color& fill)
{
    fill_ = fill;
    update();
}

void Card::paint(QPainter& painter, const QRectF& rect, const Theme::Color& fill)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The 1 px border is centred on the outline; half of it falls outside a
    // widget's own rect, so the outline sits half a pixel in.
    const QRectF r = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill());
    painter.drawRoundedRect(r, 12, 12);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Theme::line(), 1));
    painter.drawRoundedRect(r, 12, 12);
    painter.restore();
}

void Card::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint(p, rect(), fill_);
}

}  // namespace lumetry

#include "moc_Card.cpp"
