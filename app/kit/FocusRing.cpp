/*
 * Decides from Qt's keyboard-focus mark on the top-level window whether a focus ring shows, sets
 * that mark, and draws the ring. The mark belongs to the window, so setting it through one widget
 * affects the others in it.
 */
#include "app/kit/FocusRing.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

#include "app/kit/KeyboardInput.h"

namespace lumetry::FocusRing {

bool shown(const QWidget& widget)
{
    return widget.hasFocus() && widget.window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void keyboardMoved(QWidget& widget) { widget.window()->setAttribute(Qt::WA_KeyboardFocusChange); }

namespace {

// Showing a window clears its mark: this sets it again once the window is
// shown, then goes.
class MarkWhenShown : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            static_cast<QWidget*>(watched)->setAttribute(Qt::WA_KeyboardFocusChange);
            // Deferred, as the filter is still running its own eventFilter() here.
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void windowOpened(QWidget& window)
{
    if (!KeyboardInput::lastPressWasKey()) return;
    QWidget* top = window.window();
    if (top->isVisible()) {
        keyboardMoved(*top);
        return;
    }
    // Parented to the window, so it goes with it if it is never shown.
    top->installEventFilter(new MarkWhenShown(top));
}

void paint(QPainter& painter, const QRectF& rect, double radius, const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, width));
    // The pen straddles its path, so the path moves in by half its width. A 100 by 30 rect with
    // radius 8 gives a 98 by 28 path with radius 7.
    const double half = width / 2;
    const QRectF ring = rect.adjusted(half, half, -half, -half);
    const double r = std::max(0.0, std::min(radius - half, std::min(ring.width(), ring.height()) / 2));
    painter.drawRoundedRect(ring, r, r);
    painter.restore();
}

}  // namespace lumetry::FocusRing
