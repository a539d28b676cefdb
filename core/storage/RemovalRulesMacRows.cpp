// The folder sets of a Mac home, for the `mac` profile: Library and its
// per-app folders, names compared without letter case.
#include "core/storage/RemovalRulesRows.h"

namespace lumetry::RemovalRules {

Tables macTables()
{
    const std::vector<std::string> perApp = {
        "application support",     "containers",   "group containers", "preferences",
        "saved application state", "httpstorages", "webkit",           "cookies"};
    Tables t;
    t.fold = true;
    t.topLevel = {"desktop", "documents", "downloads", "library",     "movies",
                  "music",   "pictures",  "public",    "applications"};
    t.trash = {{".trash"}};
    t.keys = {{".ssh"}, {".gnupg"}};
    t.passwords = {{"library", "keychains"}};
    t.systemNeeds =
        under("library", {"accounts", "identityservices", "daemon containers", "security", "biome", "trial"});
    t.shared = under("library", {"application support", "containers", "group containers", "preferences",
                                 "mobile documents", "cloudstorage"});
    for (const std::string& folder : perApp) {
        t.builtIn.push_back({{"library", folder}, {"com.apple.", "group.com.apple."}});
    }
    t.photosSuffixes = {".photoslibrary"};
    t.musicSuffixes = {".musiclibrary"};
    t.musicLibraries = {{"music", "music"}};
    t.machineFolders = {{".orbstack"}};
    t.appDataRoots = {{{"library"}, {"caches", "logs"}, {"mobile documents"}, perApp}};
    return t;
}

}  // namespace lumetry::RemovalRules
