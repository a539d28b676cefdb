/*
 * Works out where Tab should go, in a given list of stops or in the window's focus chain; moving
 * the focus is left to the caller.
 */
#include "app/kit/TabStops.h"

#include <QWidget>

#include <algorithm>

namespace lumetry::TabStops {

std::optional<std::size_t> step(const std::vector<QWidget*>& stops, const QWidget* focused, bool forward, bool wraps)
{
    if (stops.empty()) return std::nullopt;
    const auto n = static_cast<std::ptrdiff_t>(stops.size());
    const auto at = std::find(stops.begin(), stops.end(), focused);
    if (at == stops.end()) return forward ? 0 : std::size_t(n - 1);
    const std::ptrdiff_t to = (at - stops.begin()) + (forward ? 1 : -1);
    if (to >= 0 && to < n) return std::size_t(to);
    if (!wraps) return std::nullopt;
    // Adding n keeps the remainder from being negative: with 3 stops, back from 0 gives (-1 + 3) %
    // 3 = 2.
    return std::size_t((to + n) % n);
}

bool takesTab(const QWidget& widget)
{
    return widget.isVisible() && widget.isEnabled() && (widget.focusPolicy() & Qt::TabFocus) && !widget.focusProxy();
}

bool holdsKeyboard(const QWidget& part)
{
    // A window remembers its focus widget while it is inactive, unlike QApplication::focusWidget.
    const QWidget* focused = part.window()->focusWidget();
    return focused && (focused == &part || part.isAncestorOf(focused));
}

QWidget* beyond(const QWidget& part, bool forward)
{
    const auto on = [forward](const QWidget* w) { return forward ? w->nextInFocusChain() : w->previousInFocusChain(); };
    // The chain is a ring, so meeting part again ends the search.
    for (QWidget* w = on(&part); w && w != &part; w = on(w)) {
        if (!part.isAncestorOf(w) && takesTab(*w)) return w;
    }
    return nullptr;
}

}  // namespace lumetry::TabStops
