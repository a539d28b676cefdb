#pragma once

#include <QString>
#include <QUrl>

namespace lumetry {

// A new mail message to the feedback address with the versions filled in.
namespace Feedback {

// Fixed at build time.
inline constexpr const char* address = "feedback@lumetry.invalid";

// The mailto URL for an application version and the system's
// major.minor.patch version; spaces are %20, "&" and "=" in values encoded.
QUrl mailURL(const QString& appVersion, int major, int minor, int patch);

// Opens the message in the user's mail application; nothing when no URL forms.
void compose();

}  // namespace Feedback

}  // namespace lumetry
