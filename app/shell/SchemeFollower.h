#pragma once

// Keeps the light or dark scheme on the user's appearance choice: "light"
// and "dark" force it, "system" follows the desktop (SystemAppearance). Every
// window and the panel recolour at once (Theme::setScheme repaints them).
//     SchemeFollower follower(AppearanceController::shared(), systemAppearance);

#include <QObject>

#include "app/kit/Theme.h"
#include "app/live/AppearancePreference.h"

namespace lumetry {

class AppearanceController;
class SystemAppearance;

class SchemeFollower : public QObject {
    Q_OBJECT
public:
    // Applies the scheme at once and again on every change of either.
    SchemeFollower(AppearanceController& appearance, SystemAppearance& system, QObject* parent = nullptr);

    static Theme::Scheme scheme(AppearancePreference preference, bool systemPrefersDark);

private:
    void apply();

    AppearanceController& appearance_;
    SystemAppearance& system_;
};

}  // namespace lumetry
