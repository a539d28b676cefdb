#pragma once

// A padded box on a rounded rectangle (radius 12) filled with `fill` and
// outlined by a 1 px Theme::line. Put the content into its layout:
//     auto* card = new Card(16, Theme::bar);
//     card->layout()->addWidget(content);

#include <QVBoxLayout>
#include <QWidget>

#include "app/kit/Theme.h"

namespace lumetry {

class Card : public QWidget {
    Q_OBJECT
public:
    Card(double padding, const Theme::Color& fill, QWidget* parent = nullptr);

    // The content's layout, with `padding` on every side.
    QVBoxLayout* layout() const { return layout_; }
    void setFill(const Theme::Color& fill);

    // Paints the card's shape into `rect`, for views that draw cards themselves.
    static void paint(QPainter& painter, const QRectF& rect, const Theme::Color& fill);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* layout_;
    Theme::Color fill_;
};

}  // namespace lumetry
