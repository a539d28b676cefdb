#pragma once

// The window background: Theme::win lit by an accent glow from the top-left
// and a violet glow from the bottom-right, both sized by the width only.
// Either place the widget behind content (it takes no mouse events), or
// paint it in your own paintEvent:
//     QPainter p(this); AuroraSurface::paint(p, rect());

#include <QWidget>

class QPainter;

namespace lumetry {

class AuroraSurface : public QWidget {
    Q_OBJECT
public:
    explicit AuroraSurface(QWidget* parent = nullptr);

    static void paint(QPainter& painter, const QRectF& area);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace lumetry
