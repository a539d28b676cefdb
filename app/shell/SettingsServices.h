#pragma once

// What the settings screen works with: the autostart entry's environment, the
// stored choices, the notifier, the updater, the appearance controller, the
// history recorder, the tour and the mail draft. The application hands in
// the shared ones; tests point each at scratch folders, private buses and
// scratch history files.

#include <functional>

#include "app/live/AppEnvironment.h"

namespace lumetry {

class AppearanceController;
class HistoryFeed;
class Notifier;
class SpotlightTourModel;
class Updater;
class UserDefaults;
struct SectionContext;

struct SettingsServices {
    AppEnvironment environment;
    UserDefaults* defaults = nullptr;
    AppearanceController* appearance = nullptr;
    Notifier* notifier = nullptr;
    Updater* updater = nullptr;
    HistoryFeed* history = nullptr;  // none: history isn't available
    // This launch only renders beside the one that keeps history (the
    // capture): the settings say what that one does, and nothing is cleared.
    bool historyKeptElsewhere = false;
    SpotlightTourModel* tour = nullptr;  // none: "Replay the tour" does nothing
    // Opens the mail draft; false when no mail application took it.
    std::function<bool()> composeFeedback;

    // The application's own services, with the window's recorder and tour.
    static SettingsServices standard(const SectionContext& context, SpotlightTourModel* tour = nullptr);
};

}  // namespace lumetry
