/*
 * Paints a thin rounded track with a tinted fill for a share of a whole. The widget just stores
 * the latest fraction and tint and passes them to the static paint, so a bar drawn through another
 * painter looks the same.
 */
#include "app/space/ShareBar.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "app/kit/Theme.h"

namespace lumetry {

ShareBar::ShareBar(double fraction, QColor tint, QWidget* parent) : QWidget(parent), fraction_(fraction), tint_(tint)
{
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ShareBar::set(double fraction, QColor tint)
{
    fraction_ = fraction;
    tint_ = tint;
    update();
}

double ShareBar::fillWidth(double fraction, double width)
{
    // std::max would pass NaN through.
    if (std::isnan(fraction)) return 3;
    // Over 200 points, 0.5 gives 100 and 1.7 is held at the full 200, while 0.01 gives 2, which
    // the next line raises to 3.
    double w = fraction > 1 ? width : fraction <= 0 ? 0 : fraction * width;
    return w < 3 ? 3 : w;
}

void ShareBar::paint(QPainter& p, const QRectF& rect, double fraction, const QColor& tint)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(rect.left(), rect.center().y() - barHeight / 2.0, rect.width(), barHeight);
    QPainterPath back;
    back.addRoundedRect(track, 2, 2);
    p.fillPath(back, Theme::panel2());
    QPainterPath fill;
    fill.addRoundedRect(QRectF(track.left(), track.top(), fillWidth(fraction, track.width()), barHeight), 2, 2);
    QColor ink = tint;
    // Scales the tint's own alpha, so a half-transparent tint ends at about 0.43.
    ink.setAlphaF(ink.alphaF() * 0.85f);
    p.fillPath(fill, ink);
    p.restore();
}

void ShareBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint(p, rect(), fraction_, tint_);
}

}  // namespace lumetry
