// Each section's screen comes from the folder that owns it.
#include "app/shell/SectionScreens.h"

#include <QWidget>

#include "app/history/HistorySections.h"
#include "app/monitor/MonitorSections.h"
#include "app/shell/SettingsScreen.h"
#include "app/space/CleanerScreen.h"
#include "app/space/SpaceMapScreen.h"

namespace lumetry::SectionScreens {

// This function and those down to cleaner() pass the context on unchanged and hand back what the
// owning folder returns, nullptr included; make() is where a missing screen gets its substitute.
QWidget* monitor(const SectionContext& c) { return MonitorSections::screen(c); }

QWidget* monitorInspector(const SectionContext& c) { return MonitorSections::inspector(c); }

QWidget* report(const SectionContext& context) { return HistorySections::report(context); }

QWidget* history(const SectionContext& context) { return HistorySections::history(context); }

QWidget* historyInspector(const SectionContext& context) { return HistorySections::historyInspector(context); }

QWidget* alerts(const SectionContext& context) { return HistorySections::alerts(context); }

QWidget* spaceMap(const SectionContext& context) { return SpaceMapScreen::forWindow(context); }

QWidget* cleaner(const SectionContext& context) { return CleanerScreen::forWindow(context); }

// The screen is created without a parent, so the caller must place it in a layout or delete it.
QWidget* settings(const SectionContext& context, SpotlightTourModel* tour)
{
    return new SettingsScreen(SettingsServices::standard(context, tour));
}

// `openWindow` is taken by value and moved on, so the panel gets the callback without a second
// copy.
QWidget* menuBarPanel(const SectionContext& context, std::function<void()> openWindow)
{
    return MonitorSections::panel(context, std::move(openWindow));
}

QWidget* make(AppSection section, const SectionContext& context, SpotlightTourModel* tour)
{
    // Stays null both when a section's function returns nullptr and when no case matches; either
    // way the return below yields an empty widget, so callers need no null check.
    QWidget* screen = nullptr;
    switch (section) {
        case AppSection::monitor: screen = monitor(context); break;
        case AppSection::report: screen = report(context); break;
        case AppSection::history: screen = history(context); break;
        case AppSection::alerts: screen = alerts(context); break;
        case AppSection::spaceMap: screen = spaceMap(context); break;
        case AppSection::cleaner: screen = cleaner(context); break;
        case AppSection::settings: screen = settings(context, tour); break;
    }
    // A context without the live model or the history (a shell shown on its
    // own) has nothing to fill the section with.
    return screen ? screen : new QWidget;
}

// Unlike make(), this may return nullptr, and callers must expect it: alerts, for example, takes
// the default branch and has no side panel.
QWidget* makeInspector(AppSection section, const SectionContext& context)
{
    switch (section) {
        case AppSection::monitor: return monitorInspector(context);
        case AppSection::history: return historyInspector(context);
        default: return nullptr;
    }
}

}  // namespace lumetry::SectionScreens
