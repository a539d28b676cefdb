#pragma once

// The health dot: Theme::teal, amber or coral by health, Theme::ink3 before
// the first verdict; its accessible name is the health's word ("Reading"
// without one).
//     new StatusDot(verdict ? std::optional(verdict->overall()) : std::nullopt, 6);

#include <QWidget>

#include <optional>

#include "app/kit/Theme.h"
#include "core/health/Health.h"

namespace lumetry {

class StatusDot : public QWidget {
    Q_OBJECT
public:
    StatusDot(std::optional<Health> health, double size, QWidget* parent = nullptr);

    void setHealth(std::optional<Health> health);
    std::optional<Health> health() const { return health_; }
    QSize sizeHint() const override;

    // The look shared with StatusPill.
    static Theme::Color dotColor(std::optional<Health> health);
    static QString accessibilityWord(std::optional<Health> health);
    static void paint(QPainter& painter, const QRectF& box, std::optional<Health> health);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<Health> health_;
    double size_;
};

}  // namespace lumetry
