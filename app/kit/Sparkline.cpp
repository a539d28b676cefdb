/*
 * Turns a series of values into a line chart. The setters store their input and ask for a repaint;
 * paintEvent works the positions out again through layout each time, so a new widget size needs no
 * handling of its own. It then draws area, line and dot, each over the one before.
 */
#include "app/kit/Sparkline.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace lumetry {

Sparkline::Sparkline(const Theme::Color& color, bool fill, QWidget* parent)
    : QWidget(parent), color_(color), fill_(fill)
{}

void Sparkline::setPoints(std::vector<double> points)
{
    points_ = std::move(points);
    update();
}

void Sparkline::setColor(const Theme::Color& color)
{
    color_ = color;
    update();
}

std::vector<QPointF> Sparkline::layout(const std::vector<double>& points, double width, double height)
{
    const std::size_t n = points.size();
    if (n < 2) return {};
    const auto [lo, hi] = std::minmax_element(points.begin(), points.end());
    const double range = *hi - *lo;
    // Equal values give a range of 0; the floor avoids dividing by it and puts them all at height
    // - 2.
    const double span = range > 0.0001 ? range : 0.0001;
    const double step = width / double(n - 1);
    std::vector<QPointF> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        // y grows downwards, so the range is flipped: with height 20, the values 0, 5 and 10 land
        // at y 18, 10 and 2.
        out.emplace_back(step * double(i), height - (height - 4) * ((points[i] - *lo) / span) - 2);
    }
    return out;
}

void Sparkline::paintEvent(QPaintEvent*)
{
    const double w = width(), h = height();
    const std::vector<QPointF> at = layout(points_, w, h);
    if (at.empty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = color_();
    QPainterPath line(at.front());
    for (std::size_t i = 1; i < at.size(); ++i) line.lineTo(at[i]);
    if (fill_) {
        QPainterPath area = line;
        // The line ends at x = w and starts at x = 0, so these two corners close the area straight
        // down.
        area.lineTo(w, h);
        area.lineTo(0, h);
        area.closeSubpath();
        QLinearGradient g(0, 0, 0, h);
        QColor top = color, bottom = color;
        top.setAlphaF(color.alphaF() * 0.3f);
        bottom.setAlphaF(0);
        g.setColorAt(0, top);
        g.setColorAt(1, bottom);
        p.fillPath(area, g);
    }
    QPen pen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    p.strokePath(line, pen);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    const QPointF last = at.back();
    p.drawEllipse(QRectF(last.x() - 2.2, last.y() - 2.2, 4.4, 4.4));
}

}  // namespace lumetry

#include "moc_Sparkline.cpp"
