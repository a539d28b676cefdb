#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/storage/PathComponents.h"
#include "core/storage/PathProfile.h"
#include "core/storage/RemovalRefusal.h"

namespace lumetry {

// The one gate that says whether a file or folder may be removed, and whether
// an allowed removal deserves a warning. Answers from the path alone: the
// caller passes the home folder, what lstat/realpath said and the paths the
// running application needs for itself (protected extras).
namespace RemovalRules {

using AppNameLookup = std::function<std::optional<std::string>(const std::string&)>;

inline constexpr std::string_view shortcutReason = "It's a shortcut to somewhere else";
inline constexpr std::string_view invalidReason = "The path isn't valid";
inline constexpr std::string_view outsideHomeReason = "It's outside your home folder";
inline constexpr std::string_view homeReason = "It's your home folder";
inline constexpr std::string_view mainFolderReason = "It's one of your main folders";
inline constexpr std::string_view trashReason = "It's your Trash";
inline constexpr std::string_view keysReason = "It holds your security keys";
inline constexpr std::string_view neededReason = "Lumetry needs it to run";
inline constexpr std::string_view passwordsReason = "It holds your passwords and keys";
inline constexpr std::string_view systemNeedsReason = "macOS needs it to run";
inline constexpr std::string_view linuxSystemNeedsReason = "Linux needs it to run";
inline constexpr std::string_view sharedReason = "It holds data for all your apps. Open it and pick one app's folder";
inline constexpr std::string_view builtInReason = "It's part of macOS. Deleting it can break built-in apps";
// The way to the item can't be followed on the disk (a folder that may not
// be passed, a loop of links), so what it is can't be told.
inline constexpr std::string_view notFoundReason = "Lumetry couldn't find it on disk";

// The top of a mount can't be moved, and deleting through it would reach
// wherever it comes from.
inline constexpr std::string_view mountReason = "It's where another disk or folder is mounted; unmount it first";

// The refusal of a folder because of one inside it, at `inside` (its path
// inside the folder, "tmp/inner/locked"), quoted as names in sentences are: a
// folder that may not go, or one that can't be opened, which might hold
// anything (a mount, say, that emptying the Trash would empty), or where
// something is mounted.
std::string keptSafeInside(std::string_view inside);
// A name or path in a sentence: in quotes, shown as the folder list shows it
// (a line break or a direction mark can't reorder or split the sentence).
std::string quoted(std::string_view name);
std::string unseenInside(std::string_view inside);
std::string mountedInside(std::string_view inside);
// A folder whose entries only its owner, another user, may remove: the
// delete can't empty it. `inside` empty for the folder itself.
std::string othersInside(std::string_view inside, std::string_view owner);
// An entry its file system marks unchangeable or append-only (chattr +i,
// +a), which not even the administrator may remove before the mark goes.
// `inside` empty for the item itself.
std::string markedInside(std::string_view inside, bool appendOnly);
// A delete that stopped at `inside` (empty: at the item itself) for a reason
// the system gave (`errorText`, of errno `error`), and what the user can do.
std::string stoppedAt(std::string_view inside, std::string_view errorText, int error);
// The folder holding the item, as the user reads it ("~/.cache"), keeps it
// there: on a read-only disk, read-only itself, another user's, or marked.
std::string onReadOnlyDisk(std::string_view folder);
std::string inReadOnlyFolder(std::string_view folder);
std::string inOthersFolder(std::string_view folder, std::string_view owner);
std::string inMarkedFolder(std::string_view folder, bool appendOnly);

// The folder sets of one profile, as component lists below the home folder
// (lower-cased where the profile folds case).
struct Tables {
    using List = PathComponents::List;
    struct BuiltIn {
        List folder;                             // a folder holding one folder per app
        std::vector<std::string> childPrefixes;  // app folders that belong to the system
    };
    struct AppDataRoot {
        List folder;                      // where apps keep their folders
        std::vector<std::string> quiet;   // children that never get a caution
        std::vector<std::string> cloud;   // children synced to other devices
        std::vector<std::string> perApp;  // children holding one folder per app
    };

    bool fold = true;
    std::vector<std::string> topLevel;  // the home folder's main folders
    std::vector<List> trash;            // refused at any depth
    std::vector<List> keys;             // refused at any depth
    std::vector<List> ownData;          // this application's data at its usual place
    std::vector<List> passwords;        // refused at any depth
    std::vector<List> systemNeeds;      // refused at any depth
    std::string_view systemNeedsText = systemNeedsReason;
    std::vector<List> shared;  // refused only as the folder itself
    std::vector<BuiltIn> builtIn;
    // Caution tables.
    std::vector<std::string> photosSuffixes;
    std::vector<std::string> musicSuffixes;
    std::vector<List> musicLibraries;
    std::vector<List> machineFolders;
    std::vector<AppDataRoot> appDataRoots;
    std::vector<List> appFolders;  // each one app's own folder (".mozilla")
};

const Tables& tables(PathProfile profile = currentPathProfile);

// A place the tables protect, as an absolute path, with the reason it gives.
// `exact` places are refused only as themselves, the others at any depth.
struct Place {
    std::string path;
    std::string reason;
    bool exact = false;
    // One of the user's homes in use; `moved` when it is away from its usual
    // spot, where what lies inside it is the user's, not what the folder
    // around it holds (a data home inside ~/.cache holds no cache).
    bool home = false;
    bool moved = false;

    bool operator==(const Place&) const = default;
};

// The user's homes in use, as absolute paths; an empty one is at its usual
// spot (~/.local/share, ~/.config, ~/.local/state).
struct Homes {
    std::string data;
    std::string config;
    std::string state;
};

// Every place the tables name for `home`, and each one named under a home's
// usual spot also under that home in use, wherever it is (the Trash and
// keyrings of the data home, dconf of the config home, the homes themselves).
// The caller brings `home`, the homes, these places and every path it asks
// a Judge about to one spelling, so that a linked home, ~/.local or data
// home protects the same things however it is written.
std::vector<Place> places(std::string_view home, const Homes& homes, PathProfile profile = currentPathProfile);

// None when the item may be removed. `resolvedPath` (already re-rooted under
// `home` by the caller) is checked after `path` when it differs. A home folder
// without components ("/", empty), with "..", or not absolute refuses
// everything; so does a path that is not absolute or holds a NUL byte, which
// a system call would read differently from the rules.
std::optional<RemovalRefusal> verdict(std::string_view path, std::string_view home, bool isSymlink,
                                      const std::optional<std::string>& resolvedPath,
                                      const std::vector<std::string>& protectedExtras,
                                      PathProfile profile = currentPathProfile);

// The rules with the home folder and the protected extras split once, for
// judging many paths in a row (every folder inside a folder, say).
class Judge {
public:
    Judge(std::string_view home, const std::vector<std::string>& protectedExtras,
          PathProfile profile = currentPathProfile);
    // With further protected places, spelled as the paths it will be asked about.
    Judge(std::string_view home, const std::vector<std::string>& protectedExtras, const std::vector<Place>& morePlaces,
          PathProfile profile = currentPathProfile);
    std::optional<RemovalRefusal> verdict(std::string_view path, bool isSymlink = false,
                                          const std::optional<std::string>& resolvedPath = std::nullopt) const;

    // A folder's verdict, kept with what judging the folders inside it needs.
    struct Standing {
        std::optional<RemovalRefusal> refusal;
        // Allowed, and deeper than every place a rule names: a folder inside
        // is allowed too, whatever its name.
        bool byName = false;
    };
    // The same refusal as verdict(path).
    Standing standing(std::string_view path) const;
    // The standing of `name` inside a folder of standing `folder`, from that
    // alone, exactly as standing() would find it on the joined path; none
    // where it can't be told without the path (a folder not deep enough, a
    // name that isn't one plain component).
    std::optional<Standing> inside(const Standing& folder, std::string_view name) const;

    // For the first protected extra that lies inside `folder` (below it, not
    // the folder itself), the path inside `folder`, as written, of the first
    // folder on the way down to it that the rules refuse (the extra itself at
    // the latest): the folder a walk down from `folder` would be refused at.
    // None when no extra lies inside.
    std::optional<std::string> protectedInside(std::string_view folder) const;

    // Whether `path` is one of the user's homes in use, or lies inside one
    // away from its usual spot: none of it is a cache, whatever the folder
    // around it is (inside a home at its usual spot the catalogue knows the
    // folders, such as the pnpm store in ~/.local/share).
    bool inHomeInUse(std::string_view path) const;

private:
    std::optional<RemovalRefusal> refusal(std::string_view path) const;

    const Tables* tables_;
    PathComponents::List home_;
    std::vector<PathComponents::List> extras_;         // compared as the profile compares names
    std::vector<PathComponents::List> writtenExtras_;  // letter case as given
    struct SplitPlace {
        PathComponents::List path;
        std::string reason;
        bool exact;
        bool home;
        bool moved;
    };
    std::vector<SplitPlace> places_;
    // No rule names a place of more components than this (main folders
    // aside, which the user's desktop may name deeper: see standing()).
    std::size_t deepestPlace_ = 0;
};

// The one caution sentence for an allowed item, or none.
std::optional<std::string> caution(std::string_view path, std::string_view home, const AppNameLookup& appName,
                                   PathProfile profile = currentPathProfile);

}  // namespace RemovalRules
}  // namespace lumetry
