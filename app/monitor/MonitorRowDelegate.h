#pragma once

#include <QStyledItemDelegate>

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "app/monitor/MonitorListModel.h"

namespace lumetry {

// Draws the Monitor list's rows: an app with its icon, name, detail line and
// value; a category header; the Kernel and drivers row; the no-match line.
class MonitorRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit MonitorRowDelegate(QObject* parent = nullptr);

    // The real icon of an identity when one has been found; asks for it
    // otherwise and calls `changed` when it arrives.
    void setIconSource(std::function<std::optional<QImage>(const QString& identity)> icons);

    static int height(MonitorRow::Kind kind);
    static void paintRow(QPainter& painter, const QRect& rect, const MonitorRow& row, bool hovered,
                         const std::optional<QImage>& icon);
    static void paintHeader(QPainter& painter, const QRect& rect, const MonitorRow& row);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    std::function<std::optional<QImage>(const QString&)> icons_;
    mutable std::array<int, 4> heights_{};  // by row kind, measured once
};

}  // namespace lumetry
