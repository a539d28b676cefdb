#pragma once

// The tray icon's image: our owl, 16 px high in Theme::ink on a rim of
// Theme::win, with a 6 px dot at the right in the colour of the overall
// health (fixed colours, the same in light and dark; a grey before the first
// verdict). 22 × 16 px; the rim reaches `rimWidth` past the owl, so paint()
// wants that margin around it. The colours are those of the tray's scheme
// (the desktop's), not of the application's own appearance choice.
//     tray->setIcon(QIcon(QPixmap::fromImage(MenuBarLabel::icon(health, traysScheme, 2))));

#include <QColor>
#include <QImage>
#include <QString>

#include <optional>

#include "app/kit/Theme.h"
#include "core/health/Health.h"

namespace lumetry::MenuBarLabel {

inline constexpr int width = 22;
inline constexpr int height = 16;
inline constexpr double rimWidth = 1.25;

// "Lumetry: " and the health's label, or "Lumetry: Reading" without one.
QString accessibilityLabel(std::optional<Health> health);
QColor dotColor(std::optional<Health> health, Theme::Scheme tray);

// The image at a device-pixel ratio; its logical size is 22 × 16.
QImage icon(std::optional<Health> health, Theme::Scheme tray, qreal devicePixelRatio = 1);

// Draws the image with its top-left corner at the painter's origin.
void paint(QPainter& painter, std::optional<Health> health, Theme::Scheme tray);

}  // namespace lumetry::MenuBarLabel
