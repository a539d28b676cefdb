#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/storage/ItemIdentity.h"
#include "probe/disk/FileKey.h"
#include "probe/disk/FolderSummary.h"
#include "probe/disk/MountTable.h"

namespace lumetry {

// Reads folders of a walk ahead of it on worker threads. Summaries are handed
// out in the walk's own depth-first order, and the walk consumes every folder
// it is given, so the tree, its order and hard-link "first sight" do not
// depend on thread timing. Without workers it reads on the caller's thread.
//
// Workers take the pending folder the walk will need soonest. The walk reads
// a folder itself when no worker has started it; while a worker reads the one
// it needs, it reads ahead like a worker, and sleeps only when there is
// nothing left to read.
class ListingPrefetcher {
public:
    // Where a walk stops: at the folders `mounts` lists, found by the path
    // with links resolved (`realRoot` for `root`); without a mount table, at
    // every folder on a device other than `rootDevice`.
    struct Bounds {
        std::string root;
        std::string realRoot;
        std::uint64_t rootDevice = 0;
        std::optional<MountTable> mounts;
    };

    class Job;
    using JobPtr = std::shared_ptr<Job>;

    // Where a folder lies in the walk: its name, its place among its
    // parent's subfolders and the parent's place. Paths are made from it
    // only where one is needed, so a folder costs the same at any depth.
    struct Place {
        Place(std::shared_ptr<const Place> parent, std::string folderName, std::uint32_t at);
        ~Place();
        Place(const Place&) = delete;
        Place& operator=(const Place&) = delete;

        // Let go one link at a time when the last of a long chain goes.
        mutable std::shared_ptr<const Place> up;
        std::string name;  // the root's: the root's path as given
        std::uint32_t index = 0;
        std::uint32_t depth = 0;

        // The path below the root ("" for the root itself).
        std::string below() const;
        // Whether this folder comes before `other` in the walk's order.
        bool before(const Place& other) const;
    };

    // What the walk gets for one folder: which folder it is (as its parent
    // listed it, the root as opened; a folder that couldn't be opened has no
    // generation), its summary, and the jobs of the subfolders it enters, one
    // for each of `summary.folders`.
    struct Folder {
        std::optional<ItemIdentity> identity;
        FolderSummary summary;
        std::vector<JobPtr> children;
    };

    // `heldFolders` caps the folders kept open for their subfolders to be
    // opened through; by default a quarter of this process's descriptors,
    // at most 1,024.
    ListingPrefetcher(Bounds bounds, unsigned workers, std::uint64_t keepBytes,
                      std::optional<unsigned> heldFolders = std::nullopt);
    ~ListingPrefetcher();
    ListingPrefetcher(const ListingPrefetcher&) = delete;
    ListingPrefetcher& operator=(const ListingPrefetcher&) = delete;

    // The job of the walk's root, read through links.
    JobPtr root() const;

    // The folder of `job`, read here unless a worker has read or is reading
    // it. Throws ScanCancelled when `stop` is requested while waiting.
    Folder take(const JobPtr& job, std::stop_token stop);

    // The folders a walk enters: real folders on the root's file system with
    // their contents present. `name` is the entry's name in the folder at `place`.
    bool enters(const DirectoryEntry& entry, std::string_view name, const Place& place) const;

private:
    struct Earlier {
        bool operator()(const JobPtr& a, const JobPtr& b) const;
    };

    class Held;

    void work();
    Folder read(Job& job);
    int open(const Job& job, int& error) const;
    int openDeep(const Job& job, int flags, int& error) const;
    void queue(const std::vector<JobPtr>& children);
    void queueLocked(const std::vector<JobPtr>& children);
    JobPtr popLocked();
    void readAhead(const JobPtr& job, std::unique_lock<std::mutex>& lock);
    void consumed();

    // Folders read ahead but not yet taken: bounds the memory of reading
    // ahead, so a walk's memory follows the kept nodes, not the files seen.
    static constexpr std::int64_t bufferLimit = 16'384;

    Bounds bounds_;
    std::uint64_t keepBytes_;
    unsigned heldLimit_;
    std::atomic<unsigned> held_ = 0;
    std::mutex mutex_;
    std::condition_variable workReady_;
    std::set<JobPtr, Earlier> pending_;
    bool stopping_ = false;
    std::atomic<int> sleepers_ = 0;
    std::atomic<std::int64_t> buffered_ = 0;
    // The job the walk sleeps on, and what wakes it: a worker that finished
    // that job, or a stop request.
    std::atomic<Job*> awaited_ = nullptr;
    std::atomic<int> signal_ = 0;
    std::vector<std::thread> threads_;
};

}  // namespace lumetry
