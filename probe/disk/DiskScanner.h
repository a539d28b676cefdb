#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

#include "core/storage/SizeNode.h"
#include "probe/disk/ScanErrors.h"
#include "probe/disk/ScanProgress.h"

namespace lumetry {

// Measures where disk space goes: walks one folder tree into a categorised
// size tree. Only reads; never follows a symbolic link below the root and
// never leaves the root's file system: folders where the mount table mounts
// something are not entered, while other devices that are no mount point
// (btrfs subvolumes) are.
class DiskScanner {
public:
    using Progress = std::function<void(const ScanProgress&)>;

    // The smallest allocated size of a child that keeps a node of its own.
    static constexpr std::uint64_t keepBytes = 1'000'000;

    // `listingThreads` workers read folders ahead of the walk in parallel;
    // by default one fewer than the cores this process may run on, at most
    // 8, and none on a single core. `mountTable` is
    // the mountinfo file read at every walk; when it can't be read, the walk
    // stays on the root's device instead. Folders are opened through their
    // parent, kept open while `heldFolders` allows (by default a quarter of
    // the process's descriptors, at most 1,024), else by path.
    explicit DiskScanner(std::string home, std::optional<unsigned> listingThreads = std::nullopt,
                         std::string mountTable = "/proc/self/mountinfo",
                         std::optional<unsigned> heldFolders = std::nullopt);

    const std::string& home() const { return home_; }

    // Walks `root` on the calling thread, storing paths without
    // `stripPrefix`. `progress` is called on this thread, at most every 0.1 s,
    // on entering a folder. Throws ScanRootMissing when the root can't be
    // examined, ScanRootUnreadable when it is a folder that can't be read, and
    // ScanCancelled when `stop` is requested (checked at every folder). Nodes
    // deeper than a saved scan may nest are folded into their folder's rest.
    SizeNode scan(const std::string& root, const std::optional<std::string>& stripPrefix, const Progress& progress,
                  std::stop_token stop = {}) const;

    // Measures one item again with full paths: a folder (or a link, followed
    // as a scan's root) walked, a file as its folder's walk counts it.
    // Nothing when it shares hard-linked files with places outside it.
    // Throws as scan() does.
    std::optional<SizeNode> rescan(const std::string& path, std::stop_token stop = {}) const;

    struct Remeasured {
        std::string path;  // what was walked: the item, or a folder above it
        SizeNode node;
    };
    // Measures `path` again as a scan of `scanRoot`, at or above it, counts
    // it: a file with several names counts where that walk meets it first,
    // so an item sharing hard-linked files with places outside it is
    // measured with the folder above it instead, and so on up to `scanRoot`,
    // whose walk counts them as its scan did. Throws as scan() does.
    Remeasured rescanWithin(const std::string& path, const std::string& scanRoot, std::stop_token stop = {}) const;

private:
    struct Measured {
        SizeNode node;
        bool sharesLinksOutside = false;
    };
    Measured measure(const std::string& path, std::stop_token stop) const;

    std::string home_;
    unsigned listingThreads_;
    std::string mountTable_;
    std::optional<unsigned> heldFolders_;
};

}  // namespace lumetry
