#pragma once

#include <QString>

#include <optional>

namespace lumetry {

class InstalledApps;

// Display names of installed applications, from their desktop entries as the
// Monitor names them; the bundle identifier is the desktop-file id
// ("org.gnome.Nautilus").
namespace AppNames {

// The name for an id from this session's entries, looked up once per process
// and cached. An id no app has is looked for again once the entries have been
// read again. Never waits on a file. Main thread only.
std::optional<QString> name(const QString& bundleID);

// The lookup itself, without the cache.
std::optional<QString> lookup(const QString& bundleID, const InstalledApps& apps);

}  // namespace AppNames

}  // namespace lumetry
