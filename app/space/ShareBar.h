#pragma once

#include <QColor>
#include <QWidget>

class QPainter;

namespace lumetry {

// The 4-point bar of an item's share of a whole: a capsule track across the
// width offered and a capsule fill in the item's tint, never under 3 points.
class ShareBar : public QWidget {
public:
    static constexpr int barHeight = 4;

    ShareBar(double fraction, QColor tint, QWidget* parent = nullptr);
    void set(double fraction, QColor tint);

    // The fill's width for a fraction of an offered width (NaN, 0 and less give the 3-point sliver).
    static double fillWidth(double fraction, double width);
    // Draws a bar into a rectangle of any height, centred on it vertically.
    static void paint(QPainter& painter, const QRectF& rect, double fraction, const QColor& tint);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double fraction_;
    QColor tint_;
};

}  // namespace lumetry
