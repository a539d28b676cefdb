#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "probe/disk/DirectoryListing.h"

namespace lumetry {

// Lists folders of a walk ahead of it on worker threads. Listings are handed
// out in the walk's own depth-first order, and the walk consumes every folder
// it is given, so the tree, its order and hard-link "first sight" do not
// depend on thread timing. Without workers it lists on the caller's thread.
class ListingPrefetcher {
public:
    // Position of a folder in the walk: the entry index at every level.
    using Key = std::vector<std::uint32_t>;

    ListingPrefetcher(std::uint64_t rootDevice, unsigned workers);
    ~ListingPrefetcher();
    ListingPrefetcher(const ListingPrefetcher&) = delete;
    ListingPrefetcher& operator=(const ListingPrefetcher&) = delete;

    // The listing of the folder at `path` with position `key`. Throws
    // ScanCancelled when `stop` is requested while waiting.
    DirectoryListing::Result take(const std::string& path, const Key& key, std::stop_token stop);

    // The folders a walk enters: real folders on the root's device with their
    // contents present.
    static bool enters(const DirectoryEntry& entry, std::uint64_t rootDevice)
    {
        return entry.isDirectory && entry.device == rootDevice && !entry.isDataless;
    }
    static std::string childPath(const std::string& parent, const std::string& name)
    {
        return (!parent.empty() && parent.back() == '/') ? parent + name : parent + "/" + name;
    }

private:
    struct Job {
        Key key;
        std::string path;
        enum class State { pending, running, done } state = State::pending;
        DirectoryListing::Result result;
        std::size_t weight = 1;
    };

    void work();
    void spawnChildren(const Key& key, const std::string& path, const DirectoryListing::Result& result);

    // Entries listed ahead but not yet taken: bounds the memory of reading
    // ahead, so a walk's memory follows the kept nodes, not the files seen.
    static constexpr std::size_t bufferLimit = 65'536;

    std::uint64_t rootDevice_;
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
