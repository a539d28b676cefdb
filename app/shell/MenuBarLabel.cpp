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

QColor dotColor(std::optional<Health> health, Theme::Scheme tray)
{
    // The dot keeps the light scheme's health colours in any tray, so that it
    // reads the same on a light panel and a dark one; the grey follows the tray.
    return health ? Theme::healthColor(health).resolve(Theme::Scheme::light) : Theme::ink3.resolve(tray);
}

void paint(QPainter& painter, std::optional<Health> health, Theme::Scheme tray)
{
    // Trays don't tint their icons, and a tray's look may differ from the
    // desktop's scheme: the owl in ink gets a rim of the window colour, so
    // that either its body or its rim stands out. The eye holes stay open.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    constexpr double scale = 4.0 / 77.0;
    const QColor win = Theme::win.resolve(tray);
    QPen rim(win, 2 * rimWidth);
    rim.setJoinStyle(Qt::RoundJoin);
    painter.strokePath(OwlDrawing::silhouette(scale), rim);
    OwlDrawing::paint(painter, scale, Theme::ink.resolve(tray));
    painter.setPen(QPen(win, 1));
    painter.setBrush(dotColor(health, tray));
    painter.drawEllipse(QRectF(16, 9.5, 6, 6));
    painter.restore();
}

QImage icon(std::optional<Health> health, Theme::Scheme tray, qreal devicePixelRatio)
{
    QImage image(QSize(width, height) * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    paint(p, health, tray);
    return image;
}

}  // namespace lumetry::MenuBarLabel
