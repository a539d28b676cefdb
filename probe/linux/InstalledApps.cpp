#include "probe/linux/InstalledApps.h"

namespace lumetry {

InstalledApps::InstalledApps(DesktopRoots roots) : roots_(std::move(roots)) {}

std::shared_ptr<const AppEntry> InstalledApps::byId(std::string_view id)
{
    std::lock_guard guard(lock_);
    if (entries_)
        entries_->refresh();
    else
        entries_.emplace(roots_);
    return entries_->byId(id);
}

InstalledApps& InstalledApps::current()
{
    // Never destroyed: the icon thread may still ask while the program ends.
    static InstalledApps* apps = new InstalledApps(DesktopRoots::current());
    return *apps;
}

}  // namespace lumetry
