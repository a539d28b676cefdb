/*
 * Fills the settings screen's services from the process-wide shared objects, taking only the
 * history recorder from the caller's context and the tour from its argument.
 */
#include "app/shell/SettingsServices.h"

#include "app/live/AppearanceController.h"
#include "app/live/Feedback.h"
#include "app/live/Notifier.h"
#include "app/live/Updater.h"
#include "app/live/UserDefaults.h"
#include "app/section/SectionContext.h"

namespace lumetry {

SettingsServices SettingsServices::standard(const SectionContext& context, SpotlightTourModel* tour)
{
    // historyKeptElsewhere isn't named here, so it keeps its default of false.
    return {
        .environment = AppEnvironment::current(),
        .defaults = &UserDefaults::standard(),
        .appearance = &AppearanceController::shared(),
        .notifier = &Notifier::shared(),
        .updater = &Updater::shared(),
        .history = context.history,
        .tour = tour,
        .composeFeedback = [] { return Feedback::compose(); },
    };
}

}  // namespace lumetry
