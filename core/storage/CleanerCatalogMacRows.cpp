// The quick-clean sources of a Mac home, for the `mac` profile: caches under
// Library, logs older than a week and Xcode's build files.
#include "core/storage/CleanerCatalogRows.h"

namespace lumetry::CleanerCatalog {

// The names excluded from the app caches are the lower-case forms of the developer caches that
// also lie directly in Library/Caches; "Library/Caches/Yarn" appears there as "yarn". Without them
// one folder would be offered in both groups, so a new developer cache in that folder needs its
// name in the list too. Those elsewhere, like ".npm/_cacache", need none. The 7 days for logs
// agree with the default explanation, "more than a week ago", and should change with it.
std::vector<CleanGroup> macGroups()
{
    return {
        developerCaches({
            whole(".npm/_cacache", "npm cache", {"npm", "npx"}),
            whole("Library/pnpm/store", "pnpm store", {"pnpm"}),
            whole("Library/Caches/Yarn", "Yarn cache", {"yarn"}),
            whole("Library/Caches/pip", "pip cache", {"pip", "pip3"}),
            whole("Library/Caches/Homebrew", "Homebrew cache", {"brew"}),
            whole(".cargo/registry/cache", "Cargo cache", {"cargo"}),
            whole(".gradle/caches", "Gradle cache", {"gradle"}),
            whole("Library/Caches/CocoaPods", "CocoaPods cache", {"pod"}),
            whole("Library/Caches/go-build", "Go build cache", {"go"}),
        }),
        appCaches({{.path = "Library/Caches",
                    .eachChild = true,
                    .excludeChildren = {"yarn", "pip", "homebrew", "cocoapods", "go-build"}}}),
        oldLogs({{.path = "Library/Logs", .eachChild = true, .olderThanDays = 7}}),
        xcodeBuild(
            {{.path = "Library/Developer/Xcode/DerivedData", .eachChild = true, .bundleIDs = {"com.apple.dt.Xcode"}}}),
        deviceSupport({{.path = "Library/Developer/Xcode/iOS DeviceSupport",
                        .eachChild = true,
                        .bundleIDs = {"com.apple.dt.Xcode"}}}),
    };
}

}  // namespace lumetry::CleanerCatalog
