/*
 * Gives the name in an app's entry, either straight from the entries or through two hashes that
 * live as long as the process. A name once found is kept for good, while a miss counts only until
 * the entries change generation. Neither hash is locked, so name() must stay on one thread.
 */
#include "app/live/AppNames.h"

#include <QHash>

#include "probe/linux/InstalledApps.h"

namespace lumetry::AppNames {

std::optional<QString> lookup(const QString& bundleID, const InstalledApps& apps)
{
    const auto entry = apps.byId(bundleID.toStdString());
    if (!entry) return std::nullopt;
    return QString::fromStdString(entry->name);
}

std::optional<QString> name(const QString& bundleID)
{
    static QHash<QString, QString> names;
    // An id no app had, with the generation of the entries it was looked for in.
    static QHash<QString, std::uint64_t> absent;
    if (auto it = names.constFind(bundleID); it != names.constEnd()) return *it;
    const InstalledApps& apps = *InstalledApps::current();
    if (auto it = absent.constFind(bundleID); it != absent.constEnd() && *it == apps.generation()) return std::nullopt;
    // The miss is stored with the generation byId reports, not one read separately, which could
    // differ by then.
    std::uint64_t generation = 0;
    const auto entry = apps.byId(bundleID.toStdString(), &generation);
    if (!entry) {
        absent.insert(bundleID, generation);
        return std::nullopt;
    }
    absent.remove(bundleID);
    const QString found = QString::fromStdString(entry->name);
    names.insert(bundleID, found);
    return found;
}

}  // namespace lumetry::AppNames
