#pragma once

// The health pill: a 7 px StatusDot and the status text in the badge font,
// tinted by health, on a dim capsule padded 11 by 5; it widens with its text
// rather than cutting it. The top bar and the panel header show it.
//     new StatusPill(std::nullopt, "Reading…");

#include <QWidget>

#include <optional>

#include "app/kit/Theme.h"
#include "core/health/Health.h"

namespace lumetry {

class StatusPill : public QWidget {
    Q_OBJECT
public:
    StatusPill(std::optional<Health> health, const QString& text, QWidget* parent = nullptr);

    void set(std::optional<Health> health, const QString& text);
    QString text() const { return text_; }
    std::optional<Health> health() const { return health_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static Theme::Color textColor(std::optional<Health> health);
    static Theme::Color fillColor(std::optional<Health> health);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<Health> health_;
    QString text_;
};

}  // namespace lumetry
