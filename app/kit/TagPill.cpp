/*
 * Draws one line of text over a filled, rounded background and asks the layout for exactly the
 * room that takes. The hint and the painting use the same padding, so they must change together.
 */
#include "app/kit/TagPill.h"

#include <QPainter>

#include <cmath>

namespace lumetry {

TagPill::TagPill(const QString& text, const Theme::Color& color, const Theme::Color& bg, QWidget* parent)
    : QWidget(parent), text_(text), color_(color), bg_(bg)
{
    setFont(Theme::Fonts::micro());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
}

void TagPill::setText(const QString& text)
{
    text_ = text;
    setAccessibleName(text);
    // With a Fixed policy the layout sizes the pill by its hint alone, so it must ask again for
    // the new text.
    updateGeometry();
    update();
}

QSize TagPill::sizeHint() const
{
    const QFontMetricsF fm(font());
    return {int(std::ceil(fm.horizontalAdvance(text_) + 12)), int(std::ceil(fm.height() + 3))};
}

void TagPill::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(bg_());
    p.drawRoundedRect(QRectF(rect()), 5, 5);
    p.setPen(color_());
    p.drawText(QRectF(rect()).adjusted(6, 1.5, -6, -1.5), Qt::AlignCenter | Qt::TextSingleLine, text_);
}

}  // namespace lumetry

#include "moc_TagPill.cpp"
