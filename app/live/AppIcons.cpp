#include "app/live/AppIcons.h"

#include <QIcon>

#include "app/kit/AppIconResolver.h"
#include "app/live/AppEnvironment.h"
#include "app/live/AppNames.h"
#include "app/live/DesktopEntry.h"

namespace lumetry::AppIcons {

AppIconResolver& shared()
{
    static AppIconResolver* resolver = [] {
        const AppEnvironment env = AppEnvironment::current();
        const QStringList dataDirs = QStringList{env.dataHome} + env.dataDirs;
        return new AppIconResolver(
            dataDirs, [dataDirs](const QString& identity) { return entryIcon(identity, dataDirs); },
            QStringList{QIcon::themeName()});
    }();
    return *resolver;
}

std::optional<QString> entryIcon(const QString& identity, const QStringList& dataDirs)
{
    const auto entry = AppNames::entryPath(identity, dataDirs);
    if (!entry) return std::nullopt;
    const auto keys = DesktopEntry::read(*entry);
    if (!keys) return std::nullopt;
    const QString icon = keys->value("Icon").trimmed();
    if (icon.isEmpty()) return std::nullopt;
    return icon;
}

}  // namespace lumetry::AppIcons
