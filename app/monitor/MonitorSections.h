#pragma once

// The Monitor's screens as the window shell, the tray and the capture make
// them: the screen, its inspector and the tray panel.

#include <functional>

class QWidget;

namespace lumetry {

class HistoryFeed;
class LiveModel;
struct SectionContext;

namespace MonitorSections {

QWidget* screen(const SectionContext& context);
QWidget* inspector(const SectionContext& context);
// The tray panel; its rows open the main window (through `openWindow`, which
// the shell that owns the window gives), write feedback and quit.
QWidget* panel(const SectionContext& context, std::function<void()> openWindow);
// The panel as the capture renders it: nothing it shows changes the live model.
// `history`: the recorder whose failure it shows, or none.
QWidget* capturedPanel(LiveModel* live, HistoryFeed* history = nullptr);

}  // namespace MonitorSections

}  // namespace lumetry
