/*
 * Draws a grey full circle, a coloured arc over it for the measured fraction, and the title below.
 * A missing fraction leaves out the arc and adds a line of text instead, so sizeHint and
 * paintEvent both branch on it and must agree on the heights. The values are fixed at
 * construction: a new reading needs a new gauge.
 */
#include "app/monitor/RingGauge.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

#include "app/kit/Theme.h"

namespace lumetry {
namespace {

constexpr int ring = 40, stroke = 5, spacing = 4;

}  // namespace

RingGauge::RingGauge(const QString& title, std::optional<double> fraction, Health health, QWidget* parent)
    : QWidget(parent), title_(title), fraction_(fraction), health_(health)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(accessibleText(title, fraction, health));
}

QString RingGauge::accessibleText(const QString& title, std::optional<double> fraction, Health health)
{
    return title + ": " + (fraction ? QString::fromUtf8(label(health).data()) : QStringLiteral("Unavailable"));
}

double RingGauge::sweep(double fraction) { return std::max(std::min(fraction, 1.0), 0.02); }

QSize RingGauge::sizeHint() const
{
    const int line = QFontMetrics(Theme::Fonts::micro()).height();
    // The stroke is centred on the ring's outline, so half of it lies outside the ring's frame.
    return {ring + stroke, ring + stroke + spacing + line + (fraction_ ? 0 : spacing + line)};
}

// Equal to the hint, so a layout that honours it can't squeeze the ring or cut its text lines.
QSize RingGauge::minimumSizeHint() const { return sizeHint(); }

void RingGauge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Moved down by half the stroke, 2.5 px, so that the outer edge of the line isn't cut off at
    // the top.
    const QRectF box((width() - ring) / 2.0, stroke / 2.0, ring, ring);
    p.setPen(QPen(Theme::line(), stroke));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(box);
    // Qt counts arcs in sixteenths of a degree, with positive spans counter-clockwise: a fraction
    // of 0.5 gives a span of -2880 starting from 1440, the top.
    if (fraction_) {
        QPen arc(Theme::healthColor(health_)(), stroke);
        arc.setCapStyle(Qt::RoundCap);
        p.setPen(arc);
        // From the top, clockwise.
        p.drawArc(box, 90 * 16, -int(std::lround(sweep(*fraction_) * 360 * 16)));
    }
    const QFont micro = Theme::Fonts::micro();
    const int line = QFontMetrics(micro).height();
    p.setFont(micro);
    p.setPen(Theme::ink2());
    // Starts at 40 + 5 + 4 = 49 px, below the whole stroke and the gap, as in sizeHint.
    QRect text(0, ring + stroke + spacing, width(), line);
    p.drawText(text, Qt::AlignHCenter | Qt::AlignVCenter, title_);
    if (!fraction_) {
        p.setPen(Theme::ink3());
        p.drawText(text.translated(0, line + spacing), Qt::AlignHCenter | Qt::AlignVCenter,
                   QStringLiteral("Unavailable"));
    }
}

}  // namespace lumetry

#include "moc_RingGauge.cpp"
