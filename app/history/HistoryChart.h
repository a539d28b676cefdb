#pragma once

#include <QPointer>
#include <QWidget>

#include <cstdint>

#include "app/history/HistoryModel.h"
#include "core/history/Calendar.h"

class QPainter;

namespace lumetry {

// The chart of the chosen resource over the range: a band from the lowest to
// the highest reading of each bucket, a line through the averages, the
// resource's slow periods shaded, the picked moment as a rule, the value
// labels on the left, for memory a lane marking where it spilled to disk, and
// the time labels underneath. A click on the plot picks the moment under it;
// with the keyboard on the chart, the arrows, Home and End pick a moment a
// bucket at a time, as on the status strips.
class HistoryChart : public QWidget {
    Q_OBJECT
public:
    static constexpr double labelWidth = 92;
    static constexpr double gap = 10;
    static constexpr double plotHeight = 110;
    static constexpr double laneHeight = 10;
    static constexpr double rowHeight = 14;
    static constexpr double rowSpacing = 4;

    HistoryChart(HistoryModel* model, Calendar calendar, QWidget* parent = nullptr);

    // The top of the memory scale; the machine's installed memory unless set.
    void setInstalledMemory(std::uint64_t bytes);
    void setCalendar(const Calendar& calendar);

    // Where the plot lies in the widget.
    QRectF plotRect() const;
    // The moment under `x` in the widget, not clamped to the range.
    Date dateAt(double x) const;
    // Paints the whole chart into a `width` wide area at the painter's origin.
    void paint(QPainter& painter, double width) const;
    static double heightFor(Resource resource);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refit();

    QPointer<HistoryModel> model_;
    Calendar calendar_;
    std::uint64_t installedMemory_;
};

}  // namespace lumetry
