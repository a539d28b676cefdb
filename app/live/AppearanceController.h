#pragma once

#include <QObject>

#include "app/live/AppearancePreference.h"

namespace lumetry {

class UserDefaults;

// The user's appearance choice, kept under "appearancePreference". Main thread only.
class AppearanceController : public QObject {
    Q_OBJECT
public:
    static constexpr const char* key = "appearancePreference";

    static AppearanceController& shared();

    // Reads the stored choice; anything but "system", "light" or "dark" means system.
    // Writes nothing.
    explicit AppearanceController(UserDefaults& defaults, QObject* parent = nullptr);

    AppearancePreference preference() const { return preference_; }
    // Stores the raw value at once and notifies, also for the same value.
    void setPreference(AppearancePreference preference);

signals:
    void preferenceChanged();

private:
    UserDefaults& defaults_;
    AppearancePreference preference_ = AppearancePreference::system;
};

}  // namespace lumetry
