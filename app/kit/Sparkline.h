#pragma once

// A small line chart of recent values, oldest first: scaled between the
// smallest and largest value with 2 px to spare at top and bottom, a 1.6 px
// line with a dot on the newest value and, with `fill`, a fading area below.
// Fewer than two points draw nothing.
//     auto* spark = new Sparkline(Theme::teal, true);
//     spark->setPoints(live.series(Resource::cpu));

#include <QPointF>
#include <QWidget>

#include <vector>

#include "app/kit/Theme.h"

namespace lumetry {

class Sparkline : public QWidget {
    Q_OBJECT
public:
    Sparkline(const Theme::Color& color, bool fill, QWidget* parent = nullptr);

    void setPoints(std::vector<double> points);
    const std::vector<double>& points() const { return points_; }
    void setColor(const Theme::Color& color);

    // Where each value lies in a `width` × `height` area; empty for fewer than two.
    static std::vector<QPointF> layout(const std::vector<double>& points, double width, double height);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<double> points_;
    Theme::Color color_;
    bool fill_;
};

}  // namespace lumetry
