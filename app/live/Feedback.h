#pragma once

#include <QString>
#include <QUrl>

namespace lumetry {

class UserDefaults;

// A new mail message to the feedback address with the versions filled in.
namespace Feedback {

// The address is a setting: the text stored under addressKey, else defaultAddress.
inline constexpr const char* defaultAddress = "feedback@lumetry.invalid";
inline constexpr const char* addressKey = "feedbackAddress";

// The feedback address from the settings; the default when none is stored.
QString address(const UserDefaults& defaults);

// The mailto URL for an address, an application version and the system's
// major.minor.patch version; spaces are %20, "&" and "=" in values encoded.
QUrl mailURL(const QString& address, const QString& appVersion, int major, int minor, int patch);

// Opens the message in the user's mail application; nothing when no URL forms.
void compose();

}  // namespace Feedback

}  // namespace lumetry
