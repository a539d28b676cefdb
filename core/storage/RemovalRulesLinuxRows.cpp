// The folder sets of a Linux home, for the `linuxHome` profile: XDG user
// folders and dotfolders instead of Library. Names compare exactly, as the
// file system does.
#include <algorithm>

#include "core/storage/FolderCatalog.h"
#include "core/storage/RemovalRulesRows.h"

namespace lumetry::RemovalRules {

using List = PathComponents::List;

Tables linuxTables()
{
    Tables t;
    t.fold = false;
    t.topLevel = {"Desktop", "Documents", "Downloads", "Music",   "Pictures",
                  "Public",  "Templates", "Videos",    ".config", ".local"};
    t.trash = {{".local", "share", "Trash"}};
    t.keys = {{".ssh"}, {".gnupg"}, {".pki"}};
    t.ownData = {{".local", "share", "Lumetry"}, {".local", "share", "Quillfen"}};
    t.passwords = {{".local", "share", "keyrings"}, {".local", "share", "kwalletd"}, {".password-store"}};
    t.systemNeeds = {{".config", "dconf"}, {".config", "systemd"}, {".local", "share", "flatpak"}};
    t.systemNeedsText = linuxSystemNeedsReason;
    t.shared = {{".local", "share"}, {".local", "state"}, {".var"}, {".var", "app"}, {"snap"}};
    t.appDataRoots = {{{".config"}, {}, {}, {}},
                      {{".local", "share"}, {}, {}, {}},
                      {{".var", "app"}, {}, {}, {}},
                      {{"snap"}, {}, {}, {}}};
    // Home dot-folders that the folder catalogue calls app data get the app
    // caution too: one app's folder (".mozilla"), or one folder per app.
    for (const FolderEntry& row : FolderCatalog::entries(PathProfile::linuxHome)) {
        if (row.category != StorageCategory::appData || row.anywhere || !row.path.starts_with(".")) continue;
        // A main folder (".local") holds many apps' folders, not one app's.
        if (std::find(t.topLevel.begin(), t.topLevel.end(), row.path) != t.topLevel.end()) continue;
        const List folder = PathComponents::split(row.path, false);
        const bool covered = std::any_of(t.appDataRoots.begin(), t.appDataRoots.end(), [&folder](const auto& root) {
            return PathComponents::beginsWith(folder, root.folder);
        });
        if (covered) continue;
        if (folder.size() == 1) {
            t.appFolders.push_back(folder);
        } else {
            t.appDataRoots.push_back({folder, {}, {}, {}});
        }
    }
    return t;
}

}  // namespace lumetry::RemovalRules
