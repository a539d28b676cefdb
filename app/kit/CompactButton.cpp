/*
 * Lays out and paints a button's label with an optional glyph, and leaves the background and the
 * label colour to subclasses. paintEvent calls their paintBackground first, draws glyph and text
 * over it, and ends with the focus ring. sizeHint and paintEvent work out the glyph's size
 * separately, so the two must agree.
 */
#include "app/kit/CompactButton.h"

#include <QPainter>

#include <cmath>

#include "app/kit/FocusRing.h"
#include "app/kit/Glyph.h"

namespace lumetry {

namespace {
constexpr double glyphGap = 6;
}

CompactButton::CompactButton(const QString& text, double padX, double padY, QWidget* parent)
    : QAbstractButton(parent), padX_(padX), padY_(padY)
{
    setText(text);
    setFont(Theme::Fonts::badge());
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
}

void CompactButton::setSymbol(std::string symbol)
{
    // An empty symbol takes the glyph away, and its gap with it.
    symbol_ = std::move(symbol);
    updateGeometry();
    update();
}

QSize CompactButton::sizeHint() const
{
    const QFontMetricsF fm(font());
    double w = fm.horizontalAdvance(text()) + 2 * padX_;
    // At a font height of 20 the glyph is 18 wide and adds 18 + 6 = 24.
    if (!symbol_.empty()) w += fm.height() * 0.9 + glyphGap;
    return {int(std::ceil(w)), int(std::ceil(fm.height() + 2 * padY_))};
}

void CompactButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool pressed = isDown();
    paintBackground(p, QRectF(rect()), pressed);
    QColor label = labelColor();
    if (!isEnabled()) label.setAlphaF(label.alphaF() * 0.45f);
    QRectF inner = QRectF(rect()).adjusted(padX_, 0, -padX_, 0);
    const QFontMetricsF fm(font());
    const double textWidth = fm.horizontalAdvance(text());
    const double glyph = symbol_.empty() ? 0 : fm.height() * 0.9;
    // Glyph, gap and text are centred as one: 18 + 6 + 40 = 64 starts 32 left of the middle.
    double x = inner.center().x() - (textWidth + (glyph ? glyph + glyphGap : 0)) / 2;
    if (glyph) {
        // QRect's centre is a whole pixel, hence the half added: a height of 25 gives 12 + 0.5.
        Glyph::paint(p, symbol_, QRectF(x, rect().center().y() + 0.5 - glyph / 2, glyph, glyph), label);
        x += glyph + glyphGap;
    }
    p.setPen(label);
    // The spare pixel leaves room for rounding in the measured width.
    p.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text());
    if (FocusRing::shown(*this)) paintFocus(p, QRectF(rect()));
}

void CompactButton::paintFocus(QPainter& painter, const QRectF& rect)
{
    FocusRing::paint(painter, rect, rect.height() / 2);
}

}  // namespace lumetry

#include "moc_CompactButton.cpp"
