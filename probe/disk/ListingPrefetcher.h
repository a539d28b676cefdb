#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "probe/disk/DirectoryListing.h"
#include "probe/disk/FileKey.h"
#include "probe/disk/MountTable.h"

namespace lumetry {

// Lists folders of a walk ahead of it on worker threads. Listings are handed
// out in the walk's own depth-first order, and the walk consumes every folder
// it is given, so the tree, its order and hard-link "first sight" do not
// depend on thread timing. Without workers it lists on the caller's thread.
class ListingPrefetcher {
public:
    // Position of a folder in the walk: the entry index at every level.
    using Key = std::vector<std::uint32_t>;

    // Where a walk stops: at the folders `mounts` lists, found by the path
    // with links resolved (`realRoot` for `root`); without a mount table, at
    // every folder on a device other than `rootDevice`.
    struct Bounds {
        std::string root;
        std::string realRoot;
        std::uint64_t rootDevice = 0;
        std::optional<MountTable> mounts;
    };

    ListingPrefetcher(Bounds bounds, unsigned workers);
    ~ListingPrefetcher();
    ListingPrefetcher(const ListingPrefetcher&) = delete;
    ListingPrefetcher& operator=(const ListingPrefetcher&) = delete;

    // The listing of the folder at `path` with position `key`, which must
    // still be the folder its parent listed as `identity` (nothing for the
    // root). Throws ScanCancelled when `stop` is requested while waiting.
    DirectoryListing::Result take(const std::string& path, const Key& key, const std::optional<FileKey>& identity,
                                  std::stop_token stop);

    // The folders a walk enters: real folders on the root's file system with
    // their contents present. `path` is the entry's path in the walk.
    bool enters(const DirectoryEntry& entry, const std::string& path) const;

private:
    struct Job {
        Key key;
        std::string path;
        FileKey identity;
        enum class State { pending, running, done } state = State::pending;
        DirectoryListing::Result result;
        std::size_t weight = 1;
    };

    void work();
    void spawnChildren(const Key& key, const std::string& path, const DirectoryListing::Result& result);

    // Entries listed ahead but not yet taken: bounds the memory of reading
    // ahead, so a walk's memory follows the kept nodes, not the files seen.
    static constexpr std::size_t bufferLimit = 65'536;

    Bounds bounds_;
    std::mutex mutex_;
    std::condition_variable workReady_;
    std::condition_variable_any jobDone_;
    std::map<Key, std::shared_ptr<Job>> pending_;
    std::unordered_map<std::string, std::shared_ptr<Job>> jobs_;
    std::size_t buffered_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace lumetry
