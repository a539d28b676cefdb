#include "app/live/AppNames.h"

#include <QHash>

#include "probe/linux/InstalledApps.h"

namespace lumetry::AppNames {

std::optional<QString> lookup(const QString& bundleID, InstalledApps& apps)
{
    const auto entry = apps.byId(bundleID.toStdString());
    if (!entry) return std::nullopt;
    return QString::fromStdString(entry->name);
}

std::optional<QString> name(const QString& bundleID)
{
    // An empty text records that no application has this id.
    static QHash<QString, QString> cache;
    if (auto it = cache.constFind(bundleID); it != cache.constEnd()) {
        if (it->isEmpty()) return std::nullopt;
        return *it;
    }
    const auto found = lookup(bundleID, InstalledApps::current());
    cache.insert(bundleID, found.value_or(QString()));
    return found;
}

}  // namespace lumetry::AppNames
