#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "core/health/AppEntry.h"
#include "probe/linux/DesktopEntries.h"

namespace lumetry {

// The installed apps by desktop-file id, for what names an app or shows its
// icon by id alone (the disk screens, the quick clean, app icons), from any
// thread. The entries are those the Monitor names processes by, read on the
// first lookup and again once one of their folders has changed.
class InstalledApps {
public:
    explicit InstalledApps(DesktopRoots roots);

    std::shared_ptr<const AppEntry> byId(std::string_view id);

    // This session's: the folders and language of DesktopRoots::current() at
    // the first use.
    static InstalledApps& current();

private:
    std::mutex lock_;
    DesktopRoots roots_;
    std::optional<DesktopEntries> entries_;
};

}  // namespace lumetry
