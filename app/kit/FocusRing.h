#pragma once

// The ring that shows which control has the keyboard: 2 px in the accent,
// just inside the control's own shape. It shows once the keyboard has moved
// the focus in that window (Tab, arrows, a shortcut), so a click alone draws
// none, and Space or Enter never acts on a control nobody can see chosen.
//     if (FocusRing::shown(*this)) FocusRing::paint(p, rect(), radius);

#include <QColor>
#include <QRectF>

#include "app/kit/Theme.h"

class QPainter;
class QWidget;

namespace lumetry::FocusRing {

inline constexpr double width = 2;

bool shown(const QWidget& widget);
// Marks the widget's window as moved about by the keyboard, for controls
// that move the focus with keys of their own (arrows).
void keyboardMoved(QWidget& widget);
// For a window opening now: its focus shows at once when a key opened it, as
// one a click opened shows none until the keyboard moves in it.
void windowOpened(QWidget& window);
// The ring along a rounded rectangle of `radius`, inside `rect`.
void paint(QPainter& painter, const QRectF& rect, double radius, const QColor& color = Theme::accent());

}  // namespace lumetry::FocusRing
