/*
 * Shows the owl filled with a diagonal gradient between two theme colours, resolved at each paint.
 * The widget is fixed to its rounded size, while the static paint fits the owl into any box.
 */
#include "app/kit/OwlMark.h"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>

#include "app/kit/OwlDrawing.h"
#include "app/kit/Theme.h"

namespace lumetry {

OwlMark::OwlMark(double size, QWidget* parent) : QWidget(parent), size_(size) { setFixedSize(sizeHint()); }

QSize OwlMark::sizeHint() const
{
    const int s = int(std::lround(size_));
    return {s, s};
}

void OwlMark::paint(QPainter& painter, const QRectF& box)
{
    const double side = std::min(box.width(), box.height());
    if (side <= 0) return;
    painter.save();
    // Centres the square and makes its corner the origin for both gradient and owl: a 40 by 30 box
    // gives side 30, shifted 5 px right.
    painter.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    QLinearGradient g(0, 0, side, side);
    g.setColorAt(0, Theme::accent());
    g.setColorAt(1, Theme::violet());
    OwlDrawing::paint(painter, side / OwlDrawing::designSize, g);
    painter.restore();
}

void OwlMark::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint(p, rect());
}

}  // namespace lumetry

#include "moc_OwlMark.cpp"
