/*
 * Paints an optional fill and then the chosen edge rules, both from state that the setters replace
 * before asking for a repaint. The static paint keeps no state, so other widgets can draw the same
 * rules.
 */
#include "app/kit/Hairline.h"

#include <QPainter>

namespace lumetry {

Hairline::Hairline(int edges, QWidget* parent) : QWidget(parent), edges_(edges) {}

void Hairline::setFill(std::optional<Theme::Color> fill)
{
    fill_ = fill;
    update();
}

void Hairline::setEdges(int edges)
{
    edges_ = edges;
    update();
}

void Hairline::paint(QPainter& p, const QRect& r, int edges)
{
    const QColor c = Theme::line();
    if (edges & top) p.fillRect(QRect(r.left(), r.top(), r.width(), 1), c);
    // QRect::bottom() is top + height - 1, so the rule stays inside: y 19 for a height of 20 from
    // 0.
    if (edges & bottom) p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), c);
    if (edges & leading) p.fillRect(QRect(r.left(), r.top(), 1, r.height()), c);
    if (edges & trailing) p.fillRect(QRect(r.right(), r.top(), 1, r.height()), c);
}

void Hairline::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (fill_) p.fillRect(rect(), (*fill_)());
    paint(p, rect(), edges_);
}

}  // namespace lumetry

#include "moc_Hairline.cpp"
