// One function per section: each screen's own step replaces its line here
// (and adds its include in its own block), nothing else.
#include "app/shell/SectionScreens.h"

#include <QString>

#include "app/kit/EmptyState.h"
#include "app/kit/Theme.h"

// Monitor:
#include "app/monitor/MonitorSections.h"

// Report:

// History:
#include "app/history/HistorySections.h"

// Alerts:

// Disk cleanup:
#include "app/space/SpaceMapScreen.h"

// Quick clean:
#include "app/space/CleanerScreen.h"

// Settings:
#include "app/shell/SettingsScreen.h"

// Menu-bar panel:
#include "app/monitor/MonitorSections.h"

namespace lumetry::SectionScreens {

QWidget* monitor(const SectionContext& c) { return MonitorSections::screen(c); }

QWidget* monitorInspector(const SectionContext& c) { return MonitorSections::inspector(c); }

QWidget* report(const SectionContext& context) { return HistorySections::report(context); }

QWidget* history(const SectionContext& context) { return HistorySections::history(context); }

QWidget* historyInspector(const SectionContext& context) { return HistorySections::historyInspector(context); }

QWidget* alerts(const SectionContext& context) { return HistorySections::alerts(context); }

QWidget* spaceMap(const SectionContext& context) { return SpaceMapScreen::forWindow(context); }

QWidget* cleaner(const SectionContext& context) { return CleanerScreen::forWindow(context); }

QWidget* settings(const SectionContext& context) { return new SettingsScreen(SettingsServices::standard(context)); }

QWidget* menuBarPanel(const SectionContext& c) { return MonitorSections::panel(c); }

QWidget* make(AppSection section, const SectionContext& context)
{
    QWidget* screen = nullptr;
    switch (section) {
        case AppSection::monitor: screen = monitor(context); break;
        case AppSection::report: screen = report(context); break;
        case AppSection::history: screen = history(context); break;
        case AppSection::alerts: screen = alerts(context); break;
        case AppSection::spaceMap: screen = spaceMap(context); break;
        case AppSection::cleaner: screen = cleaner(context); break;
        case AppSection::settings: screen = settings(context); break;
    }
    if (screen) return screen;
    const auto title = rawValue(section);
    return new EmptyState(std::string(symbol(section)), QString::fromUtf8(title.data(), qsizetype(title.size())),
                          "This section isn't built yet.", Theme::accent);
}

QWidget* makeInspector(AppSection section, const SectionContext& context)
{
    switch (section) {
        case AppSection::monitor: return monitorInspector(context);
        case AppSection::history: return historyInspector(context);
        default: return nullptr;
    }
}

}  // namespace lumetry::SectionScreens
