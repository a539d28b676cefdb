#pragma once

// The process's icon resolver: the user's data folders, with each app's Icon=
// key taken from its desktop entry as the Monitor reads it, so the kit's
// resolver reads no desktop entries itself.
//     new AppIdentityIcon(AppIcons::shared(), bundleID, monogram, tint, 28);

#include <QString>

#include <optional>

namespace lumetry {

class AppIconResolver;
class InstalledApps;

namespace AppIcons {

AppIconResolver& shared();

// The Icon= value of the app's entry; none when there is no entry or it
// names no icon. Reads the entries when nothing has yet: on the icon thread.
std::optional<QString> entryIcon(const QString& identity, InstalledApps& apps);

}  // namespace AppIcons

}  // namespace lumetry
