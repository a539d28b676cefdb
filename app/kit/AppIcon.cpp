/*
 * Paints a rounded tile with a short text in its middle. The static paint() does the drawing for
 * any painter and box, and the widget calls it with its own stored values; monogramOf() is
 * separate, so the caller makes the text first.
 */
#include "app/kit/AppIcon.h"

#include <QPainter>

#include <cmath>

namespace lumetry {

AppIcon::AppIcon(const QString& monogram, const Theme::Color& tint, double size, QWidget* parent)
    : QWidget(parent), monogram_(monogram), tint_(tint), size_(size)
{
    setFixedSize(sizeHint());
}

QSize AppIcon::sizeHint() const
{
    // Fractional sizes are rounded to whole pixels for the widget: 27.5 becomes 28.
    const int s = int(std::lround(size_));
    return {s, s};
}

QString AppIcon::monogramOf(const QString& name)
{
    if (name.isEmpty()) return "?";
    // One user-perceived character: a surrogate pair stays whole.
    const int length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(length).toUpper();
}

void AppIcon::paint(QPainter& painter, const QRectF& box, const QString& monogram, const QColor& tint)
{
    const double size = std::min(box.width(), box.height());
    // The largest square that fits, centred: a 40 × 28 box gets a 28 px tile with 6 px free on
    // each side.
    const QRectF r(box.center().x() - size / 2, box.center().y() - size / 2, size, size);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawRoundedRect(r, 0.27 * size, 0.27 * size);
    painter.setFont(Theme::Fonts::mark(size));
    painter.setPen(Qt::white);
    painter.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, monogram);
    painter.restore();
}

void AppIcon::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The tint is evaluated at each paint, not kept as a fixed colour.
    paint(p, rect(), monogram_, tint_());
}

}  // namespace lumetry

#include "moc_AppIcon.cpp"
