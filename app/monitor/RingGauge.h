#pragma once

#include <QWidget>

#include <optional>

#include "core/health/Health.h"

namespace lumetry {

// One resource as a ring filled to its level in its health colour, with its
// title below; "Unavailable" when it was not measured.
class RingGauge : public QWidget {
    Q_OBJECT
public:
    RingGauge(const QString& title, std::optional<double> fraction, Health health, QWidget* parent = nullptr);

    // "Memory: Getting busy", "Heat: Unavailable".
    static QString accessibleText(const QString& title, std::optional<double> fraction, Health health);
    // The part of the circle the arc covers: at least 2 %, at most all.
    static double sweep(double fraction);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
    std::optional<double> fraction_;
    Health health_;
};

}  // namespace lumetry
