// The folder rows of a Mac home (Library instead of XDG folders, names that
// compare without letter case), for the `mac` profile.
#include "core/storage/FolderCatalogRows.h"

namespace lumetry::FolderCatalog {

using C = StorageCategory;

// Paths may be written with capitals, since the table splits them with case folding and compares
// them with a path folded the same way. Every row that matches competes and the deepest wins: for
// ~/Library/Caches/pip/wheels, Library matches at depth 1, Library/Caches at 2 and
// Library/Caches/pip at 3, so the answer is developer and cleanable. A folder without a row of its
// own takes the answer of its nearest listed parent, which is why Library and Library/Developer
// are not cleanable: an unlisted folder in them stays protected, and each one that may be deleted
// needs its own row.
std::vector<FolderEntry> macRows()
{
    // Neighbours can differ on purpose: in Library/Developer/Xcode, DerivedData is cleanable and
    // Archives is not, so a cleanable row for Xcode itself would cover every unlisted folder
    // beside them. The same holds for .cache here, whose cleanable answer is overridden by
    // .cache/lm-studio from toolRows(). "Library" and "/Library" are separate rows: without the
    // slash a path counts from the home folder, with it the row is tried only for paths outside.
    // The projectRows() don't match inside Application Support, Containers or Group Containers, so
    // a node_modules folder that an app keeps there is not offered as cleanable.
    return join({
        {
            {"Library", "Data that your apps and macOS keep for you", C::appData, false, false},
            {"Library/Application Support",
             "Settings, databases and downloaded content that apps keep. Deleting things here can break an app",
             C::appData, false, false},
            {"Library/Containers", "Data for apps from the App Store. Deleting it resets the app", C::appData, false,
             false},
            {"Library/Group Containers", "Data shared between an app and its extensions", C::appData, false, false},
            {"Library/Preferences", "Settings files that apps read when they open", C::appData, false, false},
            {"Library/Mail", "Your Mail messages and attachments kept on this Mac", C::appData, false, false},
            {"Library/Messages", "Your Messages history and attachments", C::appData, false, false},
            {"Library/Keychains", "Your saved passwords and keys. Never remove these", C::appData, false, false},
            {"Library/Mobile Documents", "Files from iCloud Drive that are kept on this Mac", C::yourFiles, false,
             false},
            {"Library/Application Support/MobileSync", "Backups of your iPhone and iPad", C::appData, false, false},
            {"Library/Application Support/Google/Chrome", "Chrome's bookmarks, history, extensions and saved sites",
             C::appData, false, false},
            {"Library/Application Support/Code", "Visual Studio Code's settings and workspace state", C::developer,
             false, false},
            {"Library/Application Support/Slack", "Slack's downloaded files and settings", C::appData, false, false},
            {"Library/Application Support/Claude", "The Claude app's conversations and settings", C::appData, false,
             false},
            {"Library/Application Support/Lumetry", "Lumetry's own history. Clear it from Settings", C::appData, false,
             false},
            {"Library/Caches", "Temporary files that apps rebuild when they need them", C::other, true, false},
            {"Library/Logs", "Diagnostic logs that apps and macOS write", C::other, true, false},
            {"Library/Caches/Homebrew", "Downloads Homebrew kept from past installs", C::developer, true, false},
            {"Library/Caches/Yarn", "Packages Yarn downloaded before", C::developer, true, false},
            {"Library/Caches/pip", "Python packages pip downloaded before", C::developer, true, false},
            {"Library/Caches/CocoaPods", "Libraries CocoaPods downloaded for Xcode projects", C::developer, true,
             false},
            {"Library/Caches/go-build", "Compiled pieces Go reuses between builds", C::developer, true, false},
            {"Library/pnpm/store", "Packages pnpm shares between projects", C::developer, true, false},
            {"Library/Developer", "Xcode's tools, simulators and build files", C::developer, false, false},
            {"Library/Developer/Xcode/DerivedData", "Build output Xcode makes again on the next build", C::developer,
             true, false},
            {"Library/Developer/Xcode/iOS DeviceSupport", "Files Xcode copied from each iPhone or iPad you connected",
             C::developer, true, false},
            {"Library/Developer/Xcode/Archives", "Builds you archived for release", C::developer, false, false},
            {"Library/Developer/CoreSimulator", "The iPhone and iPad simulators and their apps", C::developer, false,
             false},
            {"Library/Containers/com.docker.docker", "Docker's disk image. Clear it with docker system prune",
             C::developer, false, false},
        },
        toolRows(),
        {
            {".cache", "Caches that command line tools keep", C::developer, true, false},
            {".orbstack", "OrbStack's virtual machines and images", C::developer, false, false},
            {".Trash", "Files you moved to the Trash. Emptying it frees the space", C::other, true, false},
            {"Documents", "Documents you saved", C::yourFiles, false, false},
            {"Desktop", "Files on your desktop", C::yourFiles, false, false},
            {"Downloads", "Files you downloaded", C::yourFiles, false, false},
            {"Movies", "Videos and movie projects", C::yourFiles, false, false},
            {"Music", "Music and audio projects", C::yourFiles, false, false},
            {"Music/Music", "Your Apple Music library", C::yourFiles, false, false},
            {"Pictures", "Photos and images", C::yourFiles, false, false},
            {"Pictures/Photos Library.photoslibrary", "Your Photos library, with every original", C::yourFiles, false,
             false},
            {"Public", "Files you share with other users of this Mac", C::yourFiles, false, false},
            {"Applications", "Apps installed just for you", C::other, false, false},
        },
        projectRows(),
        {
            {"/System", "macOS itself. It can't be changed", C::system, false, false},
            {"/Library", "Files shared by every user on this Mac", C::system, false, false},
            {"/Applications", "Apps installed for everyone on this Mac", C::system, false, false},
            {"/usr", "Tools that macOS and developer tools install", C::system, false, false},
            {"/private/var", "System caches, logs and temporary files", C::system, false, false},
            {"/private/var/vm", "Memory macOS moved to disk, and the files it keeps for sleep", C::system, false,
             false},
            {"/opt", "Software installed by tools like Homebrew", C::system, false, false},
        },
    });
}

}  // namespace lumetry::FolderCatalog
