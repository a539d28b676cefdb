#pragma once

#include <QAbstractScrollArea>
#include <QRect>
#include <QString>

#include <string>
#include <vector>

#include "core/storage/SizeNode.h"

namespace lumetry {

class RemovalModel;

// The delete tray's rows: one line per listed item with its name, its path
// cut in the middle, its size and a button that takes it off the list. A
// list can hold thousands of items, so rows are painted as they scroll into
// view instead of being widgets of their own. With the keyboard, Up and Down
// go from row to row, the ring shows the row's button, and Space, Return,
// Delete or Backspace press it.
class RemovalList : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int rowHeight = 22;
    static constexpr int rowSpacing = 2;
    static constexpr int maxHeight = 72;
    static constexpr int symbolSize = 9;
    static constexpr const char* removeHelp = "Remove from delete list";

    struct Row {
        std::string path;  // the item's identity
        QString name;
        QString shownPath;  // "~/…" inside the home folder
        QString size;
    };

    // Where the parts of one row lie, in the row's own coordinates.
    struct Parts {
        QRect name, path, size, remove;
    };

    RemovalList(RemovalModel& removal, const std::vector<SizeNode>& items, QWidget* parent = nullptr);

    const std::vector<Row>& rows() const { return rows_; }
    Parts parts(const Row& row, int width) const;
    // The row under a point of the viewport, or -1.
    int rowAt(QPoint point) const;
    // The remove button of a row, in the viewport's coordinates (empty when scrolled away).
    QRect removeButton(int row) const;
    // The row whose button the keyboard presses.
    int currentRow() const { return current_; }
    void setCurrentRow(int row);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int contentHeight() const;
    void updateScrollRange();
    int removeButtonAt(QPoint point) const;

    RemovalModel& removal_;
    std::vector<Row> rows_;
    int pressed_ = -1;  // the row whose remove button the mouse went down on
    int current_ = 0;
};

}  // namespace lumetry
