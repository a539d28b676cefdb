/*
 * Draws a checkable capsule button and steers the keyboard focus within its row. The checked state
 * picks fill or outline and the text colour, while focusInEvent passes a Tab that lands on an
 * unchecked toggle to the checked one beside it.
 */
#include "app/kit/CapsuleToggle.h"

#include <QFocusEvent>
#include <QPainter>
#include <cmath>

#include "app/kit/FocusRing.h"
#include "app/kit/Theme.h"

namespace lumetry {

CapsuleToggle::CapsuleToggle(const QString& text, QWidget* parent) : QAbstractButton(parent)
{
    setText(text);
    setAccessibleName(text);
    setCheckable(true);
    setAutoExclusive(true);
    setCursor(Qt::PointingHandCursor);
    // Tab can give it the focus, a click doesn't.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize CapsuleToggle::sizeHint() const
{
    const QFontMetricsF m(Theme::Fonts::badge());
    // The text gets 10 px at either side and 3 px above and below.
    return {static_cast<int>(std::ceil(m.horizontalAdvance(text()) + 20)), static_cast<int>(std::ceil(m.height() + 6))};
}

void CapsuleToggle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, so the 1 px outline isn't cut at the widget's edge.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = r.height() / 2;
    if (isChecked()) {
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::panel());
    } else {
        p.setPen(QPen(Theme::line(), 1));
        p.setBrush(Qt::NoBrush);
    }
    p.drawRoundedRect(r, radius, radius);
    p.setFont(Theme::Fonts::badge());
    p.setPen(isChecked() ? Theme::ink() : Theme::ink2());
    p.drawText(rect(), Qt::AlignCenter, text());
    // The ring follows the full rect, 1 px taller than the capsule: at height 22 the radius is
    // 10.5, and the ring's is 11.
    if (FocusRing::shown(*this)) FocusRing::paint(p, QRectF(rect()), radius + 0.5);
}

void CapsuleToggle::focusInEvent(QFocusEvent* event)
{
    // Qt keeps one Tab stop in a row of exclusive buttons, the one that had
    // the focus last (at first the first one), whichever is chosen.
    const bool tabbed = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    if (tabbed && !isChecked() && parentWidget()) {
        for (auto* sibling : parentWidget()->findChildren<CapsuleToggle*>(Qt::FindDirectChildrenOnly)) {
            if (sibling != this && sibling->isChecked() && sibling->isVisible() && sibling->isEnabled()) {
                // This calls the same handler on the sibling, which is checked and so keeps the
                // focus; it can't bounce back. With no checked sibling visible and enabled, the
                // focus stays here.
                sibling->setFocus(event->reason());
                return;
            }
        }
    }
    QAbstractButton::focusInEvent(event);
}

}  // namespace lumetry

#include "moc_CapsuleToggle.cpp"
