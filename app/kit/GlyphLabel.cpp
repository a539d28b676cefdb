/*
 * Shows one glyph centred in the widget, whatever size a layout gives it. The theme colour is kept
 * unresolved and called at each paint, so a repaint is enough to pick up its current value.
 */
#include "app/kit/GlyphLabel.h"

#include <QPainter>

#include <cmath>

#include "app/kit/Glyph.h"

namespace lumetry {

GlyphLabel::GlyphLabel(std::string name, double size, const Theme::Color& color, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), size_(size), color_(color)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void GlyphLabel::setName(std::string name)
{
    name_ = std::move(name);
    update();
}

void GlyphLabel::setColor(const Theme::Color& color)
{
    color_ = color;
    update();
}

QSize GlyphLabel::sizeHint() const
{
    // Rounded up so a fractional size still fits: 10.5 asks for 11 px.
    const int s = int(std::ceil(size_));
    return {s, s};
}

void GlyphLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRectF box(QPointF(0, 0), QSizeF(size_, size_));
    Glyph::paint(p, name_, box.translated(QRectF(rect()).center() - box.center()), color_());
}

}  // namespace lumetry

#include "moc_GlyphLabel.cpp"
