#pragma once

#include <QWidget>

#include <cstddef>
#include <optional>
#include <vector>

#include "core/health/Health.h"
#include "core/history/StripCell.h"

class QPainter;

namespace lumetry {

// One resource's recorded health over the range as a thin bar of equal cells,
// with the picked moment marked; a click reports where along the bar it
// landed, as a fraction of the width (not clamped). With the keyboard on it,
// the arrows report the middle of the cell before or after the moment, Home
// and End the first and the last.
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
    // Where `key` takes a moment (a fraction of the range) on a grid of
    // `cells`: the middle of the cell before (Left) or after (Right) the
    // moment's, kept on the grid, or of the first (Home) or last (End) cell.
    // With no moment Left starts from the end and Right from the start. None
    // for any other key or an empty grid.
    static std::optional<double> keyedFraction(int key, std::optional<double> moment, std::size_t cells);
    // Paints cells and marker into `rect`, in one pass.
    static void paint(QPainter& painter, const QRectF& rect, const std::vector<StripCell>& cells,
                      std::optional<double> moment);

    QSize sizeHint() const override { return {240, height}; }

signals:
    void picked(double fraction);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::vector<StripCell> cells_;
    std::optional<double> moment_;
};

}  // namespace lumetry
