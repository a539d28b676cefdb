#pragma once

#include <QStyledItemDelegate>

#include "app/history/ReportLinesModel.h"

namespace lumetry {

// Draws the lines of the report's cards. A resource's slow time: its name,
// how long it was slowing the computer and getting busy, and a bar of both on
// the card's scale. An app that slowed it: its name, the resource, how long,
// and a bar of its share. A change: the arrow, the resource, the change and
// both weeks' times. Where a card is too narrow for a line's parts side by
// side, they go under each other rather than being cut: a figure is always
// drawn whole. Tips and notes wrap. Lines after the first stand `gap` below
// the one before. Each line is marked (selected, under the pointer, with the
// keyboard's ring) by a band round it that stays clear of its text: `inset`
// beside it, `reach` above and below it, into the gaps and the list's edges.
class ReportRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int inset = 8, reach = 4;

    explicit ReportRowDelegate(int gap, QObject* parent = nullptr);

    int gap() const { return gap_; }
    // The width sizeHint() lays lines out for: the view's.
    void setWidth(int width) { width_ = width; }

    // The height of a line's own content at `width`, without the gap.
    static int height(const ReportLine& line, int width);
    // The height of line `row` of `rows` in a list `width` wide, its gap and edges included.
    int itemHeight(const ReportLine& line, int row, int rows, int width) const;
    // Where line `row` of `rows` draws its content in its item's rectangle, and its band.
    QRect contentRect(const QRect& item, int row, int rows) const;
    QRect bandRect(const QRect& item, int row, int rows) const;
    static void paintLine(QPainter& painter, const QRect& rect, const ReportLine& line);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int gap_;
    int width_ = 0;
};

}  // namespace lumetry
