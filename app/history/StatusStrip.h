#pragma once

#include <QWidget>

#include <optional>
#include <vector>

#include "core/health/Health.h"
#include "core/history/StripCell.h"

class QPainter;

namespace lumetry {

// One resource's recorded health over the range as a thin bar of equal cells,
// with the picked moment marked; a click reports where along the bar it
// landed, as a fraction of the width (not clamped).
class StatusStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int height = 18;

    explicit StatusStrip(QWidget* parent = nullptr);

    void setCells(std::vector<StripCell> cells);
    void setMoment(std::optional<double> fraction);
    const std::vector<StripCell>& cells() const { return cells_; }
    std::optional<double> moment() const { return moment_; }

    static QColor color(std::optional<Health> health);
    // The fraction a click at `x` reports on a strip `width` wide.
    static double fractionAt(double x, double width);
    // Paints cells and marker into `rect`, in one pass.
    static void paint(QPainter& painter, const QRectF& rect, const std::vector<StripCell>& cells,
                      std::optional<double> moment);

    QSize sizeHint() const override { return {240, height}; }

signals:
    void picked(double fraction);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::vector<StripCell> cells_;
    std::optional<double> moment_;
};

}  // namespace lumetry
