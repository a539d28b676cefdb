/*
 * Holds the light, dark or system choice in memory and mirrors it to the settings store under one
 * key. The store is read once, at construction; after that setPreference is the one path that
 * changes the choice.
 */
#include "app/live/AppearanceController.h"

#include <QString>

#include "app/live/UserDefaults.h"

namespace lumetry {

AppearanceController& AppearanceController::shared()
{
    static AppearanceController* controller = new AppearanceController(UserDefaults::standard());
    return *controller;
}

AppearanceController::AppearanceController(UserDefaults& defaults, QObject* parent)
    : QObject(parent), defaults_(defaults)
{
    const QString stored = defaults_.stringValue(key);
    preference_ = fromRaw<AppearancePreference>(stored.toStdString()).value_or(AppearancePreference::system);
}

void AppearanceController::setPreference(AppearancePreference preference)
{
    // Field and store change before the signal, so a slot reading either sees the new choice.
    preference_ = preference;
    defaults_.setValue(key, QString::fromUtf8(rawValue(preference).data(), rawValue(preference).size()));
    emit preferenceChanged();
}

}  // namespace lumetry

#include "moc_AppearanceController.cpp"
