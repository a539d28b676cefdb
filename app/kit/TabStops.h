#pragma once

// Tab in a part that keeps its own order of stops (its content is built
// again as readings come, so the window's focus chain would mix it up).
//     const auto to = TabStops::step(stops, QApplication::focusWidget(), next, true);
//     if (!to) return QWidget::focusNextPrevChild(next);

#include <cstddef>
#include <optional>
#include <vector>

class QWidget;

namespace lumetry::TabStops {

// Where the keyboard goes among `stops` from `focused`: the next one (the one
// before when `forward` is false), round from the end to the start when
// `wraps`; the first (or the last) when `focused` is none of them. None when
// there are no stops, or the step leaves the ends without `wraps`.
std::optional<std::size_t> step(const std::vector<QWidget*>& stops, const QWidget* focused, bool forward, bool wraps);

// Whether Tab stops at `widget`: shown, enabled, taking Tab and no proxy's.
bool takesTab(const QWidget& widget);

// Whether the keyboard is on `part` or inside it, also while another window
// (a sheet) has it for the moment and it will come back here.
bool holdsKeyboard(const QWidget& part);

// The first stop outside `part` in its window's focus chain, going on from
// `part` (back when `forward` is false), for a part that steps past its ends:
// its own controls, built later, may stand anywhere in that chain. None when
// the window has no other stop.
QWidget* beyond(const QWidget& part, bool forward);

}  // namespace lumetry::TabStops
