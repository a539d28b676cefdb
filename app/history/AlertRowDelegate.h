#pragma once

#include <QStyledItemDelegate>

#include "app/history/AlertsListModel.h"

namespace lumetry {

// Draws the alerts list's lines: a day label on the half-tone panel, or an
// alert with its unread mark, time, type, message and cause, how long it
// lasted and its status. The message wraps, so an alert's height depends on
// the width; compact drops the lasted column and puts it under the status.
class AlertRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit AlertRowDelegate(QObject* parent = nullptr);

    void setCompact(bool compact) { compact_ = compact; }
    bool compact() const { return compact_; }
    // The width sizeHint() lays lines out for: the view's.
    void setWidth(int width) { width_ = width; }

    static int height(const AlertLine& line, int width, bool compact);
    static void paintLine(QPainter& painter, const QRect& rect, const AlertLine& line, bool compact, bool hovered,
                          bool selected);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    bool compact_ = false;
    int width_ = 0;
};

}  // namespace lumetry
