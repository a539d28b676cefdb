/*
 * Shows a health as a filled circle with a matching accessible name. The static helpers take the
 * health as an argument, so another widget can draw the same dot without an instance of this one.
 */
#include "app/kit/StatusDot.h"

#include <QPainter>

#include <cmath>

namespace lumetry {

StatusDot::StatusDot(std::optional<Health> health, double size, QWidget* parent) : QWidget(parent), size_(size)
{
    setFixedSize(sizeHint());
    setHealth(health);
}

void StatusDot::setHealth(std::optional<Health> health)
{
    // health_ starts as nullopt, so a first call with nullopt looks like no change; the empty name
    // lets it through to set the word.
    if (health == health_ && !accessibleName().isEmpty()) return;
    health_ = health;
    setAccessibleName(accessibilityWord(health));
    update();
}

QSize StatusDot::sizeHint() const
{
    const int s = int(std::ceil(size_));
    return {s, s};
}

Theme::Color StatusDot::dotColor(std::optional<Health> health) { return Theme::healthColor(health); }

QString StatusDot::accessibilityWord(std::optional<Health> health)
{
    if (!health) return "Reading";
    const auto word = label(*health);
    return QString::fromUtf8(word.data(), qsizetype(word.size()));
}

void StatusDot::paint(QPainter& painter, const QRectF& box, std::optional<Health> health)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(dotColor(health)());
    painter.drawEllipse(box);
    painter.restore();
}

void StatusDot::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRectF box(0, 0, size_, size_);
    // The widget's side is rounded up, so the dot is centred in it: size 6.5 in a 7 px widget
    // leaves 0.25 px on each side.
    paint(p, box.translated(QRectF(rect()).center() - box.center()), health_);
}

}  // namespace lumetry

#include "moc_StatusDot.cpp"
