#pragma once

// The application's mark: our owl in the accent colours, centred in a
// `size` × `size` square. AppMarkTile is this view; the sidebar's logo and
// the panel's header show it.
//     new OwlMark(40);

#include <QWidget>

namespace lumetry {

class OwlMark : public QWidget {
    Q_OBJECT
public:
    explicit OwlMark(double size, QWidget* parent = nullptr);

    // Draws the mark into the square `box`.
    static void paint(QPainter& painter, const QRectF& box);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double size_;
};

// The mark at the head of the menu-bar panel.
using AppMarkTile = OwlMark;

}  // namespace lumetry
