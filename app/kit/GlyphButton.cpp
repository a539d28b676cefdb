/*
 * Draws a named glyph as a clickable button. Name and colour are read at each paint, so setGlyph
 * just stores them and asks for a repaint.
 */
#include "app/kit/GlyphButton.h"

#include "app/kit/FocusRing.h"

#include <QPainter>

#include <utility>

#include "app/kit/Glyph.h"

namespace lumetry {

GlyphButton::GlyphButton(std::string name, int size, const QColor& color, QWidget* parent)
    : QAbstractButton(parent), name_(std::move(name)), size_(size), color_(color)
{
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the button, but a click leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
}

void GlyphButton::setGlyph(std::string name, const QColor& color)
{
    name_ = std::move(name);
    color_ = color;
    update();
}

// Adds the margin paintEvent takes off again: size 11 gives a 15 px box.
QSize GlyphButton::sizeHint() const { return QSize(size_ + 4, size_ + 4); }

void GlyphButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QColor c = color_;
    if (!isEnabled()) c.setAlphaF(c.alphaF() * 0.5f);
    Glyph::paint(p, name_, QRectF(rect()).adjusted(2, 2, -2, -2), c);
    if (FocusRing::shown(*this)) FocusRing::paint(p, QRectF(rect()), 4);
}

}  // namespace lumetry

#include "moc_GlyphButton.cpp"
