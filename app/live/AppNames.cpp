#include "app/live/AppNames.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include "app/live/AppEnvironment.h"
#include "app/live/DesktopEntry.h"

namespace lumetry::AppNames {
namespace {

// A desktop-file id "a-b-c.desktop" may live at a-b-c.desktop or, with
// folders turned into dashes, at a/b-c.desktop, a/b/c.desktop and so on.
std::optional<QString> findEntry(const QString& applications, const QString& fileName)
{
    const QString direct = applications + "/" + fileName;
    if (QFileInfo(direct).isFile()) return direct;
    const qsizetype dash = fileName.indexOf('-');
    if (dash <= 0) return std::nullopt;
    for (qsizetype i = dash; i >= 0 && i < fileName.size(); i = fileName.indexOf('-', i + 1)) {
        const QString part = fileName.left(i);
        // "." and ".." would climb out of the applications folder.
        if (part == "." || part == "..") continue;
        const QString folder = applications + "/" + part;
        if (QFileInfo(folder).isDir()) {
            if (auto found = findEntry(folder, fileName.mid(i + 1))) return found;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<QString> entryPath(const QString& bundleID, const QStringList& dataDirs)
{
    // An id with a slash or a leading dot would leave the applications folder.
    if (bundleID.isEmpty() || bundleID.contains('/') || bundleID.startsWith('.')) return std::nullopt;
    const QString fileName = bundleID + ".desktop";
    for (const QString& dir : dataDirs) {
        if (auto path = findEntry(dir + "/applications", fileName)) return path;
    }
    return std::nullopt;
}

std::optional<QString> lookup(const QString& bundleID, const QStringList& dataDirs, const QString& locale)
{
    const auto path = entryPath(bundleID, dataDirs);
    if (!path) return std::nullopt;
    const auto keys = DesktopEntry::read(*path);
    if (!keys || keys->value("Hidden") == "true") return std::nullopt;
    QString shown = DesktopEntry::localizedName(*keys, locale);
    shown.replace(".app", "");
    if (shown.isEmpty()) return std::nullopt;
    return shown;
}

std::optional<QString> name(const QString& bundleID)
{
    // An empty text records that no application has this id.
    static QHash<QString, QString> cache;
    if (auto it = cache.constFind(bundleID); it != cache.constEnd()) {
        if (it->isEmpty()) return std::nullopt;
        return *it;
    }
    const AppEnvironment env = AppEnvironment::current();
    QString locale = qEnvironmentVariable("LC_ALL");
    if (locale.isEmpty()) locale = qEnvironmentVariable("LC_MESSAGES");
    if (locale.isEmpty()) locale = qEnvironmentVariable("LANG");
    const auto found = lookup(bundleID, QStringList{env.dataHome} + env.dataDirs, locale);
    cache.insert(bundleID, found.value_or(QString()));
    return found;
}

}  // namespace lumetry::AppNames
