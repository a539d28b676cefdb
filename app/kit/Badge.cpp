#include "app/kit/Badge.h"

#include <QPainter>

#include <cmath>

namespace lumetry {

namespace {
constexpr double padX = 9, padY = 3, dotSize = 6, spacing = 5;
}

Badge::Badge(const QString& text, const Theme::Color& tint, const Theme::Color& dim, bool dot, bool mono,
             QWidget* parent)
    : QWidget(parent), text_(text), tint_(tint), dim_(dim), dot_(dot)
{
    setFont(mono ? Theme::font(12, QFont::Normal, true) : Theme::Fonts::badge());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
}

void Badge::setText(const QString& text)
{
    text_ = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void Badge::setColors(const Theme::Color& tint, const Theme::Color& dim)
{
    tint_ = tint;
    dim_ = dim;
    update();
}

QSize Badge::sizeHint() const
{
    const QFontMetricsF fm(font());
    const double lead = dot_ ? dotSize + spacing : 0;
    return {int(std::ceil(lead + fm.horizontalAdvance(text_) + 2 * padX)), int(std::ceil(fm.height() + 2 * padY))};
}

void Badge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    p.setPen(Qt::NoPen);
    p.setBrush(dim_());
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    double x = padX;
    if (dot_) {
        p.setBrush(tint_());
        p.drawEllipse(QRectF(x, r.center().y() - dotSize / 2, dotSize, dotSize));
        x += dotSize + spacing;
    }
    p.setPen(tint_());
    p.drawText(QRectF(x, 0, r.width() - x - padX, r.height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
               text_);
}

}  // namespace lumetry
