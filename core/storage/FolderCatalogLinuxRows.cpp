// The folder rows of a Linux home, for the `linuxHome` profile: XDG folders
// and the caches that Linux tools keep under ~/.cache. Every quick-clean
// source that deletes for good lies inside a cleanable row here.
#include "core/storage/FolderCatalogRows.h"

namespace lumetry::FolderCatalog {

using C = StorageCategory;

// Each row gives path, explanation, category, cleanable and anywhere, in that order. Names here
// are compared with their letter case, so ".config/Code" must be spelled as on disk. The deepest
// matching row decides alone and nothing is inherited from a shallower one:
// ~/.cache/lm-studio/models matches .cache at depth 1 and .cache/lm-studio from toolRows() at
// depth 2, so it is not cleanable although .cache is. Dropping such a deeper row would hand its
// contents to the cleanable parent. The other way round, .local/share/pnpm/store is cleanable at
// depth 4 while .local/share around it is not.
std::vector<FolderEntry> linuxRows()
{
    // Order settles only ties: of two rows with the same path the earlier one stays, so a repeat
    // in a later block has no effect. The projectRows() match by name at any depth, except inside
    // .config, .local/share, .var/app and snap: ~/code/app/node_modules is cleanable,
    // ~/.config/app/node_modules takes the .config row and is not. The last block's leading slash
    // keeps those rows for paths outside the home folder, so /home never answers for the user's
    // own files. The longest place here has four components, so standing() lets a folder be
    // matched by name alone from five components down; a longer row moves that limit.
    return join({
        {
            {".config", "Settings that your apps and the desktop keep", C::appData, false, false},
            // Where Library stands on the other layout; refused as a main folder, and said to be one.
            {".local", "One of your main folders: data and programs that your apps and Linux keep for you", C::appData,
             false, false},
            // Where ~/Applications stands: what is in it is a program, not an app's data.
            {".local/bin", "Programs installed just for you", C::other, false, false},
            {".local/share",
             "Data, databases and downloaded content that apps keep. Deleting things here can break an app", C::appData,
             false, false},
            {".local/state", "History and state that apps keep between runs", C::appData, false, false},
            {".var/app", "Data for apps installed with Flatpak. Deleting it resets the app", C::appData, false, false},
            {"snap", "Data for apps installed as snaps", C::appData, false, false},
            {".mozilla", "Firefox's bookmarks, history, extensions and saved sites", C::appData, false, false},
            {".thunderbird", "Thunderbird's mail, contacts and settings", C::appData, false, false},
            {".steam", "Steam's games, downloads and settings", C::appData, false, false},
            {".config/google-chrome", "Chrome's bookmarks, history, extensions and saved sites", C::appData, false,
             false},
            {".config/chromium", "Chromium's bookmarks, history, extensions and saved sites", C::appData, false, false},
            {".config/Code", "Visual Studio Code's settings and workspace state", C::developer, false, false},
            {".config/Slack", "Slack's downloaded files and settings", C::appData, false, false},
            {".config/Claude", "The Claude app's conversations and settings", C::appData, false, false},
            {".local/share/Lumetry", "Lumetry's own history. Clear it from Settings", C::appData, false, false},
            {".local/share/keyrings", "Your saved passwords and keys. Never remove these", C::appData, false, false},
            {".local/share/flatpak", "Apps installed with Flatpak just for you", C::appData, false, false},
            {".cache", "Temporary files that apps rebuild when they need them", C::other, true, false},
            {".cache/thumbnails", "Small pictures of your files that the file manager makes again", C::other, true,
             false},
            {".cache/Homebrew", "Downloads Homebrew kept from past installs", C::developer, true, false},
            {".cache/yarn", "Packages Yarn downloaded before", C::developer, true, false},
            {".cache/pip", "Python packages pip downloaded before", C::developer, true, false},
            {".cache/go-build", "Compiled pieces Go reuses between builds", C::developer, true, false},
            {".local/share/pnpm/store", "Packages pnpm shares between projects", C::developer, true, false},
        },
        toolRows(),
        {
            {".local/share/containers", "Images and containers of Podman", C::developer, false, false},
            {".gnupg", "Your keys for signing and encrypting. Never remove these", C::other, false, false},
            {".local/share/Trash", "Files you moved to the Trash. Emptying it frees the space", C::other, false, false},
            {"Documents", "Documents you saved", C::yourFiles, false, false},
            {"Desktop", "Files on your desktop", C::yourFiles, false, false},
            {"Downloads", "Files you downloaded", C::yourFiles, false, false},
            {"Videos", "Videos and movie projects", C::yourFiles, false, false},
            {"Music", "Music and audio projects", C::yourFiles, false, false},
            {"Pictures", "Photos and images", C::yourFiles, false, false},
            {"Public", "Files you share with other users of this computer", C::yourFiles, false, false},
            {"Templates", "Files that new documents start from", C::yourFiles, false, false},
        },
        projectRows(),
        {
            {"/usr", "Programs and files that the system's packages install", C::system, false, false},
            {"/etc", "The system's settings", C::system, false, false},
            {"/var", "System data, caches, logs and temporary files", C::system, false, false},
            {"/var/lib/flatpak", "Apps installed with Flatpak for everyone", C::system, false, false},
            {"/boot", "What the computer needs to start: the kernel and its start-up files", C::system, false, false},
            {"/opt", "Software installed outside the system's packages", C::system, false, false},
            {"/snap", "Apps installed as snaps for everyone", C::system, false, false},
            {"/home", "The home folders of every user", C::system, false, false},
        },
    });
}

}  // namespace lumetry::FolderCatalog
