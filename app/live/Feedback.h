#pragma once

#include <QString>
#include <QUrl>

#include "app/kit/ConfirmSheet.h"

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

// Opens the message in the user's mail application; false when no URL forms
// or nothing on this desktop opens mail links.
bool compose();

// What the user reads when no mail application took the draft.
ConfirmSheet::Content noMailApp(const QString& address);
// Shows that message, its action copying the address; with no parent it
// stands on its own above every window (the tray panel's menu).
ConfirmSheet* showNoMailApp(const QString& address, QWidget* parent = nullptr);
// The draft, or that message when no mail application took it.
void composeOrExplain();

}  // namespace Feedback

}  // namespace lumetry
