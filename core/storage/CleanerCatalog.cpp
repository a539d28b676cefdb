/*
 * Builds the catalogue groups from fixed ids, texts and actions, while the profile's row function
 * supplies the sources. `groups` picks the row function by profile and keeps its result for later
 * calls. Caches and logs are deleted; the two Xcode groups go to the Trash.
 */
#include "core/storage/CleanerCatalog.h"

#include "core/storage/CleanerCatalogRows.h"

namespace lumetry::CleanerCatalog {

// The groups every profile shows, each with that profile's sources.
CleanGroup developerCaches(std::vector<CleanSource> sources)
{
    return {"developer-caches", "Developer caches",
            "Downloads that npm, pip, Homebrew and other tools keep. They download again when needed",
            CleanAction::delete_, std::move(sources)};
}
CleanGroup appCaches(std::vector<CleanSource> sources)
{
    return {"app-caches", "App caches",
            "Temporary files your apps rebuild when they need them. Apps that are open are skipped",
            CleanAction::delete_, std::move(sources)};
}
CleanGroup oldLogs(std::vector<CleanSource> sources, std::string explanation)
{
    return {"old-logs", "Old logs", std::move(explanation), CleanAction::delete_, std::move(sources)};
}
CleanGroup xcodeBuild(std::vector<CleanSource> sources)
{
    return {"xcode-build", "Xcode build files",
            "Build output Xcode makes again the next time you build. Skipped while Xcode is open", CleanAction::trash,
            std::move(sources)};
}
CleanGroup deviceSupport(std::vector<CleanSource> sources)
{
    return {"device-support", "Old iPhone and iPad support files",
            "Files Xcode copied from devices you connected. Xcode copies them again when you connect one",
            CleanAction::trash, std::move(sources)};
}

// `eachChild` keeps its default of false, which makes the folder one item shown under `title`.
CleanSource whole(std::string path, std::string title, std::vector<std::string> tools)
{
    return {.path = std::move(path), .title = std::move(title), .tools = std::move(tools)};
}

const std::vector<CleanGroup>& groups(PathProfile profile)
{
    if (profile == PathProfile::mac) {
        // Built on the first call for this profile and kept until the program ends, so callers may
        // hold on to the reference. Initialization of a local static is thread-safe.
        static const std::vector<CleanGroup> mac = macGroups();
        return mac;
    }
    // The underscore matters: GNU dialects predefine `linux` as a macro, which would break a
    // variable of that name.
    static const std::vector<CleanGroup> linux_ = linuxGroups();
    return linux_;
}

}  // namespace lumetry::CleanerCatalog
