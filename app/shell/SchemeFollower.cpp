/*
 * Routes the signals of both sources into one apply(), which reads both values afresh, so the
 * order of changes doesn't matter.
 */
#include "app/shell/SchemeFollower.h"

#include "app/live/AppearanceController.h"
#include "app/shell/SystemAppearance.h"

namespace lumetry {

// Both references are kept and read on every apply(), so both objects must outlive the follower.
SchemeFollower::SchemeFollower(AppearanceController& appearance, SystemAppearance& system, QObject* parent)
    : QObject(parent), appearance_(appearance), system_(system)
{
    connect(&appearance_, &AppearanceController::preferenceChanged, this, &SchemeFollower::apply);
    connect(&system_, &SystemAppearance::changed, this, &SchemeFollower::apply);
    apply();
}

Theme::Scheme SchemeFollower::scheme(AppearancePreference preference, bool systemPrefersDark)
{
    switch (preference) {
        case AppearancePreference::light: return Theme::Scheme::light;
        case AppearancePreference::dark: return Theme::Scheme::dark;
        case AppearancePreference::system: break;
    }
    // Reached for `system`: only here does the desktop count, so (system, true) gives dark and
    // (light, true) stays light.
    return systemPrefersDark ? Theme::Scheme::dark : Theme::Scheme::light;
}

void SchemeFollower::apply() { Theme::setScheme(scheme(appearance_.preference(), system_.prefersDark())); }

}  // namespace lumetry

#include "moc_SchemeFollower.cpp"
