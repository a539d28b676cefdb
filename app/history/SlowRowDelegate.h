#pragma once

#include <QRect>
#include <QStyledItemDelegate>

#include "app/history/SlowPeriodsModel.h"

namespace lumetry {

// How the slow periods are laid out: with every column, without "At its
// worst", with a narrower "Top app" as well, or each period stacked as a
// block of lines.
enum class SlowColumns { wide, regular, compact, stacked };

// Draws the rows of the slow-periods table: the dot, type, when (with
// "Still happening" beside it, or under it where there is no room), how long
// it lasted, its worst reading and the top app with its value. The time range
// wraps, so a row's height depends on the width.
class SlowRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int padX = 16, padY = 10, spacing = 12, dotWidth = 8;
    static constexpr int typeWidth = 96, lastedWidth = 84;
    static constexpr int worstWidth = 184, topAppWidth = 170, compactTopAppWidth = 130;

    // Where each part of a row stands, from its top left; empty rects are not drawn.
    struct Parts {
        QRect dot, type, when, badge, lasted, worst, topName, topValue;
        int height = 0;
    };
    static Parts place(const SlowLine& line, int width, SlowColumns columns);
    static int height(const SlowLine& line, int width, SlowColumns columns)
    {
        return place(line, width, columns).height;
    }
    static void paintLine(QPainter& painter, const QRect& rect, const SlowLine& line, SlowColumns columns, bool hovered,
                          bool selected);

    explicit SlowRowDelegate(QObject* parent = nullptr);
    void setColumns(SlowColumns columns) { columns_ = columns; }
    SlowColumns columns() const { return columns_; }
    // The width sizeHint() lays rows out for: the view's.
    void setWidth(int width) { width_ = width; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    SlowColumns columns_ = SlowColumns::wide;
    int width_ = 0;
};

}  // namespace lumetry
