/*
 * Draws a dot and a text on a capsule that is as wide as the text needs. State changes go through
 * set, which renews the accessible name and asks for a repaint. sizeHint and paintEvent share the
 * padding constants, so the room asked for and the room drawn in stay in step.
 */
#include "app/kit/StatusPill.h"

#include <QPainter>

#include <cmath>

#include "app/kit/StatusDot.h"

namespace lumetry {

namespace {
// The text starts at 11 + 7 + 7 = 25 px, and the pill is 36 px wider than its text.
constexpr double pillPadX = 11, pillPadY = 5, pillDot = 7, pillGap = 7;
}

StatusPill::StatusPill(std::optional<Health> health, const QString& text, QWidget* parent) : QWidget(parent)
{
    setFont(Theme::Fonts::badge());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    set(health, text);
}

void StatusPill::set(std::optional<Health> health, const QString& text)
{
    // Set again with every verdict; only a change repaints.
    if (health == health_ && text == text_ && !accessibleName().isEmpty()) return;
    // Compared before text_ is overwritten. A new health alone leaves the width as it was and
    // needs no new layout.
    const bool resized = text != text_;
    health_ = health;
    text_ = text;
    setAccessibleName(StatusDot::accessibilityWord(health) + ": " + text);
    if (resized) updateGeometry();
    update();
}

QSize StatusPill::sizeHint() const
{
    const QFontMetricsF fm(font());
    return {int(std::ceil(2 * pillPadX + pillDot + pillGap + fm.horizontalAdvance(text_))),
            int(std::ceil(fm.height() + 2 * pillPadY))};
}

Theme::Color StatusPill::textColor(std::optional<Health> health) { return Theme::healthColor(health, Theme::ink2); }

Theme::Color StatusPill::fillColor(std::optional<Health> health) { return Theme::healthDim(health); }

void StatusPill::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    p.setPen(Qt::NoPen);
    p.setBrush(fillColor(health_)());
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    StatusDot::paint(p, QRectF(pillPadX, r.center().y() - pillDot / 2, pillDot, pillDot), health_);
    p.setPen(textColor(health_)());
    // The rectangle runs to the pill's right edge, over the right padding.
    p.drawText(QRectF(pillPadX + pillDot + pillGap, 0, r.width() - pillPadX - pillDot - pillGap, r.height()),
               Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text_);
}

}  // namespace lumetry

#include "moc_StatusPill.cpp"
