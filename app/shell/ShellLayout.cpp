/*
 * Derives the sidebar, content and inspector layout from the window width, the section and the
 * toggle, keeping nothing between calls.
 */
#include "app/shell/ShellLayout.h"

#include <algorithm>

namespace lumetry {

ShellLayout ShellLayout::compute(double w, AppSection section, bool inspectorOpen)
{
    ShellLayout l;
    l.sidebarWidth = w < 900 ? 180 : (w < 1280 ? 200 : 220);
    const bool hasInspector = showsInspector(section);
    // At 1100 the content keeps 1100 - 200 - 268 = 632, so the inspector docks; at 1080 it would
    // keep 612.
    l.docked = hasInspector && w - l.sidebarWidth - inspectorWidth >= leastContentBesideInspector;
    l.contentWidth = std::max(0.0, l.docked ? w - l.sidebarWidth - inspectorWidth : w - l.sidebarWidth);
    l.outer = w < 900 ? ShellSize::compact : (w < 1280 ? ShellSize::regular : ShellSize::wide);
    l.inner = l.contentWidth < 620 ? ShellSize::compact : (l.contentWidth < 900 ? ShellSize::regular : ShellSize::wide);
    l.inspectorShown = hasInspector && (l.docked || inspectorOpen);
    l.offersToggle = hasInspector && !l.docked;
    return l;
}

}  // namespace lumetry
