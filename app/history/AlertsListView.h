#pragma once

#include <QListView>

class QScrollArea;

namespace lumetry {

class AlertsListModel;
class AlertRowDelegate;

// The alerts list inside the screen's scrolling column: as tall as its lines
// at its width, so the column scrolls it with the title above. Alerts can be
// selected by click and keys; the line with the keyboard is kept in view.
class AlertsListView : public QListView {
    Q_OBJECT
public:
    explicit AlertsListView(AlertsListModel& model, QWidget* parent = nullptr);

    void setCompact(bool compact);
    bool compact() const;
    // The height of every line at `width`.
    int contentHeight(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return contentHeight(width); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void linesChanged();
    // The scrolling column the list sits in, if any.
    QScrollArea* column() const;

    AlertsListModel& model_;
    AlertRowDelegate* delegate_;
    // Layouts ask for the height at the same width many times; measuring
    // 300 wrapped messages each time is not free.
    mutable int measuredWidth_ = -1;
    mutable int measuredHeight_ = 0;
};

}  // namespace lumetry
