#pragma once

// The screen of each section of the main window, made when the section is
// first shown. Each function returns a new widget for its section, or nullptr
// when the context lacks what the screen shows (the live model, the history).
// The screen may implement ShellSized to follow the width it gets.
// The two inspectors are the side panels of Monitor and History. The
// menu-bar panel is the popup of the tray icon (nullptr: a click on the icon
// opens the main window instead). The tour is the window's, for Settings'
// "Replay the tour"; none: that does nothing.

#include <functional>

#include "app/section/SectionContext.h"
#include "app/shell/AppSection.h"

class QWidget;

namespace lumetry {
class SpotlightTourModel;
}

namespace lumetry::SectionScreens {

QWidget* monitor(const SectionContext& context);
QWidget* monitorInspector(const SectionContext& context);
QWidget* report(const SectionContext& context);
QWidget* history(const SectionContext& context);
QWidget* historyInspector(const SectionContext& context);
QWidget* alerts(const SectionContext& context);
QWidget* spaceMap(const SectionContext& context);
QWidget* cleaner(const SectionContext& context);
QWidget* settings(const SectionContext& context, SpotlightTourModel* tour = nullptr);
// The tray's panel; its "Open Lumetry" calls `openWindow`, which may build the window first.
QWidget* menuBarPanel(const SectionContext& context, std::function<void()> openWindow);

// The section's screen, or an empty widget when the context can't fill it.
QWidget* make(AppSection section, const SectionContext& context, SpotlightTourModel* tour = nullptr);
// The section's inspector; nullptr for sections without one.
QWidget* makeInspector(AppSection section, const SectionContext& context);

}  // namespace lumetry::SectionScreens
