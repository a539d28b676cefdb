/*
 * Measures and draws a small capsule with text and an optional dot. The static size and paint hold
 * all the work, and the widget's sizeHint and paintEvent hand them its fields. Both take the font
 * from badgeFont and share the same paddings, so a change to one must be made in the other.
 */
#include "app/kit/Badge.h"

#include <QPainter>

#include <cmath>

namespace lumetry {

namespace {
constexpr double badgePadX = 9, badgePadY = 3, badgeDotSize = 6, badgeSpacing = 5;

QFont badgeFont(bool mono) { return mono ? Theme::Fonts::metaMono() : Theme::Fonts::badge(); }
}  // namespace

Badge::Badge(const QString& text, const Theme::Color& tint, const Theme::Color& dim, bool dot, bool mono,
             QWidget* parent)
    : QWidget(parent), text_(text), tint_(tint), dim_(dim), dot_(dot), mono_(mono)
{
    setFont(badgeFont(mono));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
}

void Badge::setText(const QString& text)
{
    text_ = text;
    setAccessibleName(text);
    // The width follows the text, so the layout has to ask for the size again; new colours need a
    // repaint alone.
    updateGeometry();
    update();
}

void Badge::setColors(const Theme::Color& tint, const Theme::Color& dim)
{
    tint_ = tint;
    dim_ = dim;
    update();
}

QSize Badge::size(const QString& text, bool dot, bool mono)
{
    const QFontMetricsF fm(badgeFont(mono));
    // A dot adds 6 + 5 = 11, so a 40 px text makes a badge 11 + 40 + 18 = 69 wide.
    const double lead = dot ? badgeDotSize + badgeSpacing : 0;
    return {int(std::ceil(lead + fm.horizontalAdvance(text) + 2 * badgePadX)),
            int(std::ceil(fm.height() + 2 * badgePadY))};
}

void Badge::paint(QPainter& p, const QRectF& r, const QString& text, const Theme::Color& tint, const Theme::Color& dim,
                  bool dot, bool mono)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(badgeFont(mono));
    p.setPen(Qt::NoPen);
    p.setBrush(dim());
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    double x = r.left() + badgePadX;
    if (dot) {
        p.setBrush(tint());
        p.drawEllipse(QRectF(x, r.center().y() - badgeDotSize / 2, badgeDotSize, badgeDotSize));
        x += badgeDotSize + badgeSpacing;
    }
    p.setPen(tint());
    // In that 69 px badge x is 9 + 11 = 20, which leaves 69 - 20 - 9 = 40 for the text.
    p.drawText(QRectF(x, r.top(), r.right() - x - badgePadX, r.height()),
               Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
    p.restore();
}

QSize Badge::sizeHint() const { return size(text_, dot_, mono_); }

void Badge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint(p, QRectF(rect()), text_, tint_, dim_, dot_, mono_);
}

}  // namespace lumetry

#include "moc_Badge.cpp"
