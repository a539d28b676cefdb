#pragma once

#include <QString>

#include <optional>

namespace lumetry {

class InstalledApps;

// Display names of installed applications, from their desktop entries as the
// Monitor names them; the bundle identifier is the desktop-file id
// ("org.gnome.Nautilus").
namespace AppNames {

// The name for an id, looked up once per process and cached (an absent
// application too). Main thread only.
std::optional<QString> name(const QString& bundleID);

// The lookup itself, without the cache.
std::optional<QString> lookup(const QString& bundleID, InstalledApps& apps);

}  // namespace AppNames

}  // namespace lumetry
