#pragma once

#include <QWidget>

#include <optional>

#include "app/kit/Theme.h"

class QBoxLayout;

namespace lumetry {

// A box of the panel and the screens: an optional fill, 1 px rules in
// Theme::line over the edges named, and a layout with the given insets.
class Hairline : public QWidget {
    Q_OBJECT
public:
    enum Edge { none = 0, top = 1, bottom = 2, leading = 4, trailing = 8 };

    Hairline(int edges, QWidget* parent = nullptr);
    void setFill(std::optional<Theme::Color> fill);
    void setEdges(int edges);

    // Draws the rules of `edges` inside `rect`.
    static void paint(QPainter& painter, const QRect& rect, int edges);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int edges_;
    std::optional<Theme::Color> fill_;
};

}  // namespace lumetry
