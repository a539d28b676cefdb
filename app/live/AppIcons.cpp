#include "app/live/AppIcons.h"

#include <QCoreApplication>
#include <QIcon>

#include "app/kit/AppIconResolver.h"
#include "probe/linux/DesktopRoots.h"
#include "probe/linux/InstalledApps.h"

namespace lumetry::AppIcons {

AppIconResolver& shared()
{
    static AppIconResolver* resolver = [] {
        QStringList dataDirs;
        for (const std::string& dir : DesktopRoots::current().dataDirs) dataDirs << QString::fromStdString(dir);
        auto* made = new AppIconResolver(
            dataDirs, [](const QString& identity) { return entryIcon(identity, *InstalledApps::current()); },
            QStringList{QIcon::themeName()});
        // It lives as long as the process, but its thread ends with the event
        // loop: a lookup still drawing as Qt goes would crash the quit.
        if (QCoreApplication* application = QCoreApplication::instance())
            QObject::connect(application, &QCoreApplication::aboutToQuit, application, [made] { made->stop(); });
        return made;
    }();
    return *resolver;
}

std::optional<QString> entryIcon(const QString& identity, InstalledApps& apps)
{
    // An answer is kept for the run: the entries must have been read once.
    apps.readOnce();
    const auto entry = apps.byId(identity.toStdString());
    if (!entry || entry->icon.empty()) return std::nullopt;
    return QString::fromStdString(entry->icon);
}

}  // namespace lumetry::AppIcons
