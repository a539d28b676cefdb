#pragma once

#include <QListView>

class QScrollArea;

namespace lumetry {

// A list inside a screen's scrolling column: as tall as its lines at its
// width, so the column scrolls it with what stands above and below. Lines can
// be selected by click and keys; the line with the keyboard is kept in view
// and the wheel moves the column. A subclass says how tall a line is.
class ColumnListView : public QListView {
    Q_OBJECT
public:
    explicit ColumnListView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    // The height of every line at `width`.
    int contentHeight(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return contentHeight(width); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    virtual int lineHeight(int row, int width) const = 0;
    // Where the focus ring goes round a line; its whole item unless the line says otherwise.
    virtual QRect ringRect(const QModelIndex& index) const { return visualRect(index); }
    // The width lines are laid out for changed; called before they are placed.
    virtual void widthChanged(int width) { (void)width; }
    // Lines came, went or changed, or are drawn anew: measure again.
    void linesChanged();

    void resizeEvent(QResizeEvent* event) override;
    // The line with the keyboard carries the focus ring.
    void paintEvent(QPaintEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // The scrolling column the list sits in, if any.
    QScrollArea* column() const;

    // Layouts ask for the height at the same width many times; measuring
    // hundreds of wrapped lines each time is not free.
    mutable int measuredWidth_ = -1;
    mutable int measuredHeight_ = 0;
    int announcedHeight_ = -1;
};

}  // namespace lumetry
