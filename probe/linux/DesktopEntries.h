#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/health/AppEntry.h"
#include "probe/FileSource.h"
#include "probe/linux/DesktopRoots.h"

namespace lumetry {

// The applications installed as desktop entries in the applications/ folders
// of the data folders, by desktop-file id, by file and by the program they
// run. The first folder holding an id decides it: an entry there that is
// hidden, no application or whose TryExec program is missing leaves the id
// without an app. Entries shown in no menu (NoDisplay) still name their app.
// Each folder of one applications/ tree is read once, however many links lead
// to it. Once made, its lookups change nothing: several threads may share one.
class DesktopEntries {
public:
    // Reads the folders through `files` (the file system when none).
    explicit DesktopEntries(DesktopRoots roots, std::shared_ptr<const FileSource> files = nullptr);

    // Whether one of the folders (or a folder inside) was changed since they
    // were read: a look at their modification times.
    bool changed() const;

    std::shared_ptr<const AppEntry> byId(std::string_view id) const;
    // The entry of that file: one of the folders', else the file read on its
    // own (a launched entry may lie anywhere), its id its file name.
    std::shared_ptr<const AppEntry> byFile(const std::string& path) const;
    // The entries that claim a program: those whose TryExec or Exec program
    // is the executable at `path`, or whose Exec has an interpreter run the
    // script at `path` (links resolved), else those that name `name` bare
    // and find it on the program folders. An Exec of "sh -c" with one plain
    // command claims as that command would, and a relative program or
    // script is found from the folder the entry starts in. Where several
    // claim it, those shown in menus, then those passing the fewest
    // arguments, then those of the most important folder; more than one
    // where they tie.
    std::vector<std::shared_ptr<const AppEntry>> claimants(const std::string& path, const std::string& name) const;
    // The entries whose interpreter runs a script by the relative path
    // `written`, found from the folder they start in: those that may have
    // started a process running a script so named that has left the folder
    // it started in. All of them, none ranked above another.
    std::vector<std::shared_ptr<const AppEntry>> relativeScriptClaimants(const std::string& written) const;
    // The one entry that claims the program, or none where several tie:
    // what names a process.
    std::shared_ptr<const AppEntry> byProgram(const std::string& path, const std::string& name) const;

    std::size_t size() const { return byId_.size(); }

private:
    struct Rank {
        int hiddenFromMenus = 0;
        std::size_t arguments = 0;
        std::size_t folder = 0;
        auto operator<=>(const Rank&) const = default;
    };
    struct Claim {
        std::shared_ptr<const AppEntry> entry;
        Rank rank;
        // Others claiming it at the same rank.
        std::vector<std::shared_ptr<const AppEntry>> tied;
    };
    struct Folder {
        std::string path;
        std::int64_t modified = -1;  // nanoseconds; -1 while it does not exist, -2 to be read again
    };
    // A folder to read, the prefix its entries' ids take and how deep it lies.
    struct Pending {
        std::string path;
        std::string idPrefix;
        int depth = 0;
    };
    // The folders of one tree read so far, by device and inode, and those
    // reached through a link, read after the tree's own.
    struct TreeWalk {
        std::set<std::pair<std::uint64_t, std::uint64_t>> read;
        std::vector<Pending> linked;
    };

    void readTree(const std::string& root, std::size_t dataDir);
    void readFolder(const Pending& folder, std::size_t dataDir, TreeWalk& walk);
    void add(const std::string& file, std::string id, std::size_t dataDir);
    static void claim(std::unordered_map<std::string, Claim>& claims, const std::string& key,
                      std::shared_ptr<const AppEntry> entry, Rank rank);
    // The real path of the program `word` names, started in `folder` (empty when unknown).
    std::optional<std::string> resolveProgram(const std::string& word, const std::string& folder) const;

    DesktopRoots roots_;
    std::shared_ptr<const FileSource> files_;
    std::string text_;
    std::vector<Folder> folders_;
    std::unordered_map<std::string, std::shared_ptr<const AppEntry>> byId_;
    std::unordered_set<std::string> seenIds_;
    std::unordered_map<std::string, std::shared_ptr<const AppEntry>> byFile_;
    std::unordered_map<std::string, Claim> byProgramPath_, byProgramName_;
    std::unordered_map<std::string, std::vector<std::shared_ptr<const AppEntry>>> byRelativeScript_;
};

}  // namespace lumetry
