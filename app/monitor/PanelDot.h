#pragma once

#include <QWidget>

#include <optional>

#include "core/health/Health.h"

namespace lumetry {

// The 6 px round mark in front of a panel row: in the colour of a health,
// grey without one.
class PanelDot : public QWidget {
    Q_OBJECT
public:
    explicit PanelDot(std::optional<Health> health, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<Health> health_;
};

}  // namespace lumetry
