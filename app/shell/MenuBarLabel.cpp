#include "app/shell/MenuBarLabel.h"

#include <QPainter>

#include "app/kit/OwlDrawing.h"
#include "app/kit/Theme.h"

namespace lumetry::MenuBarLabel {

QString accessibilityLabel(std::optional<Health> health)
{
    if (!health) return "Lumetry: Reading";
    const auto word = label(*health);
    return "Lumetry: " + QString::fromUtf8(word.data(), qsizetype(word.size()));
}

QColor dotColor(std::optional<Health> health)
{
    if (!health) return Theme::ink3();
    switch (*health) {
        case Health::ok: return QColor(15, 178, 157);
        case Health::strain: return QColor(191, 132, 32);
        case Health::problem: return QColor(225, 78, 54);
    }
    return Theme::ink3();
}

void paint(QPainter& painter, std::optional<Health> health)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    OwlDrawing::paint(painter, 4.0 / 77.0, Theme::ink());
    painter.setPen(Qt::NoPen);
    painter.setBrush(dotColor(health));
    painter.drawEllipse(QRectF(16, 9.5, 6, 6));
    painter.restore();
}

QImage icon(std::optional<Health> health, qreal devicePixelRatio)
{
    QImage image(QSize(width, height) * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    paint(p, health);
    return image;
}

}  // namespace lumetry::MenuBarLabel
