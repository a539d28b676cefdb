#pragma once

#include <QString>

#include <stdexcept>
#include <string>

#include "app/live/AppEnvironment.h"

namespace lumetry {

class UserDefaults;

// The state of the autostart entry, as the platform's login-item status.
enum class LoginItemStatus { notRegistered = 0, enabled = 1, requiresApproval = 2, notFound = 3 };

// Registering or removing the autostart entry failed; what() is the text shown.
class LoginItemError : public std::runtime_error {
public:
    explicit LoginItemError(const std::string& text) : std::runtime_error(text) {}
};

// Opening at login, as the XDG autostart entry
// $XDG_CONFIG_HOME/autostart/lumetry.desktop. Only the installed application
// writes or removes it. Main thread only.
namespace LoginItem {

inline constexpr const char* optedOutKey = "com.quillfen.Quillfen.loginItemOptedOut";

QString entryPath(const AppEnvironment& env);

// enabled: our entry exists, is not turned off (Hidden=true or
// X-GNOME-Autostart-enabled=false) and starts an existing program;
// notRegistered: no entry, or one turned off;
// notFound: not the installed application, or the entry's program is gone.
LoginItemStatus status(const AppEnvironment& env);

// Turns opening at login on or off and records the user's choice; throws
// LoginItemError (the flag stays as it was) when the entry can't be changed.
void set(bool enabled, const AppEnvironment& env, UserDefaults& defaults);

// At every start: registers again unless it already is or the user opted
// out, here or by turning the entry off in the desktop's settings (that entry
// is left as it is). Never reports anything.
void ensureRegistered(const AppEnvironment& env, UserDefaults& defaults);

// The entry's text for an executable.
QString entryText(const QString& executablePath);

}  // namespace LoginItem

}  // namespace lumetry
