// The quick-clean sources of a Linux home, for the `linuxHome` profile.
// Linux keeps tool caches under ~/.cache and app caches as its children.
// AI model caches stay out of the app caches: they are multi-gigabyte
// downloads, not temporary files. There is no per-user log folder and no
// Xcode, so the old logs and the two Xcode groups have no place here at all.
#include "core/storage/CleanerCatalogRows.h"

namespace lumetry::CleanerCatalog {

std::vector<CleanGroup> linuxGroups()
{
    return {
        developerCaches({
            whole(".npm/_cacache", "npm cache", {"npm", "npx"}),
            whole(".local/share/pnpm/store", "pnpm store", {"pnpm"}),
            whole(".cache/yarn", "Yarn cache", {"yarn"}),
            whole(".cache/pip", "pip cache", {"pip", "pip3"}),
            whole(".cache/Homebrew", "Homebrew cache", {"brew"}),
            whole(".cargo/registry/cache", "Cargo cache", {"cargo"}),
            whole(".gradle/caches", "Gradle cache", {"gradle"}),
            whole(".cache/go-build", "Go build cache", {"go"}),
        }),
        appCaches({{.path = ".cache",
                    .eachChild = true,
                    .excludeChildren = {"yarn", "pip", "homebrew", "go-build", "huggingface", "lm-studio", "torch"}}}),
    };
}

}  // namespace lumetry::CleanerCatalog
