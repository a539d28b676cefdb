/*
 * Draws twelve spokes whose opacity depends on their distance from a frame counter. A timer that
 * runs between the show and hide events advances the counter every 80 ms, so a full turn takes 960
 * ms.
 */
#include "app/kit/Spinner.h"

#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "app/kit/Theme.h"

namespace lumetry {

Spinner::Spinner(int size, QWidget* parent) : QWidget(parent)
{
    setFixedSize(size, size);
    timer_.setInterval(80);
    connect(&timer_, &QTimer::timeout, this, [this] {
        frame_ = (frame_ + 1) % 12;
        update();
    });
}

void Spinner::showEvent(QShowEvent*)
{
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) timer_.start();
}

void Spinner::hideEvent(QHideEvent*) { timer_.stop(); }

void Spinner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    const double r = width() / 2.0;
    for (int i = 0; i < 12; ++i) {
        const double a = (i * 30.0 - 90.0) * M_PI / 180.0;
        // The spoke at frame_ is the faintest and the one before it the strongest: with frame_ 3,
        // spoke 3 has alpha 0.2 and spoke 2 about 0.93.
        const double fade = ((i - frame_ + 12) % 12) / 12.0;
        QColor color = Theme::ink2();
        color.setAlphaF(static_cast<float>(0.2 + 0.8 * fade));
        p.setPen(QPen(color, std::max(1.5, r / 5), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c + QPointF(std::cos(a) * r * 0.5, std::sin(a) * r * 0.5),
                   c + QPointF(std::cos(a) * r * 0.9, std::sin(a) * r * 0.9));
    }
}

}  // namespace lumetry

#include "moc_Spinner.cpp"
