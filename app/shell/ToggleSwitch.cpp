#include "app/shell/ToggleSwitch.h"

#include "app/kit/FocusRing.h"

#include <QPainter>
#include <QSignalBlocker>

#include "app/kit/Theme.h"

namespace lumetry {

ToggleSwitch::ToggleSwitch(const QString& label, QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setAccessibleName(label);
    setToolTip(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(sizeHint());
}

void ToggleSwitch::setCheckedQuietly(bool on)
{
    const QSignalBlocker block(this);
    setChecked(on);
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = track.height() / 2;
    const QColor fill = isChecked() ? Theme::accent() : Theme::panel2();
    // A switch that does nothing here fades whole, the knob and rim with it,
    // so it never passes for a working one.
    if (!isEnabled()) p.setOpacity(0.4);
    p.setPen(QPen(isChecked() ? Qt::transparent : Theme::line2(), 1));
    p.setBrush(fill);
    p.drawRoundedRect(track, radius, radius);
    const double d = track.height() - 4;
    const double x = isChecked() ? track.right() - 2 - d : track.left() + 2;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255));
    p.drawEllipse(QRectF(x, track.top() + 2, d, d));
    if (FocusRing::shown(*this)) {
        // Over the accent track the ring takes the other colour, so it shows either way.
        FocusRing::paint(p, QRectF(rect()), radius + 0.5, isChecked() ? Theme::ink() : Theme::accent());
    }
}

}  // namespace lumetry

#include "moc_ToggleSwitch.cpp"
