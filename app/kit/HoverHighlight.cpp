/*
 * Filters a row's events to track the pointer and paint a wash ahead of the row's own painting.
 * The row is the filter's parent, and the filter is installed on that row alone, which is why
 * eventFilter can cast what it watches to QWidget.
 */
#include "app/kit/HoverHighlight.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

#include "app/kit/Theme.h"

namespace lumetry {

HoverHighlight::HoverHighlight(QWidget* row) : QObject(row)
{
    row->setAttribute(Qt::WA_Hover);
    row->installEventFilter(this);
}

HoverHighlight* HoverHighlight::install(QWidget* row) { return new HoverHighlight(row); }

bool HoverHighlight::eventFilter(QObject* watched, QEvent* event)
{
    auto* row = static_cast<QWidget*>(watched);
    switch (event->type()) {
        case QEvent::Enter:
        case QEvent::HoverEnter:
            // One crossing can bring both Enter and HoverEnter; the flag keeps the second from
            // asking for another repaint.
            if (!hovering_) {
                hovering_ = true;
                row->update();
            }
            break;
        case QEvent::Leave:
        case QEvent::HoverLeave:
            if (hovering_) {
                hovering_ = false;
                row->update();
            }
            break;
        case QEvent::Paint:
            if (hovering_) {
                // Painted before the row's own paintEvent, so it lies behind it.
                QPainter p(row);
                p.fillRect(row->rect(), Theme::ink.withOpacity(0.07));
            }
            break;
        default: break;
    }
    // Nothing is consumed: the row must still get its Paint event to draw over the wash.
    return false;
}

}  // namespace lumetry

#include "moc_HoverHighlight.cpp"
