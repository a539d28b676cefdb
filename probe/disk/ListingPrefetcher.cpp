#include "probe/disk/ListingPrefetcher.h"

#include <fcntl.h>

#include <algorithm>

#include "core/base/PathParts.h"
#include "probe/disk/ScanErrors.h"

namespace lumetry {

namespace {

// The root may be reached through a link; a folder below it never is, even
// when a link took its place, or the place of a folder above it, after its
// parent was listed.
DirectoryListing::Result listing(const std::string& path, const std::optional<FileKey>& identity)
{
    return identity ? DirectoryListing::listAt(AT_FDCWD, path, *identity) : DirectoryListing::list(path);
}

}  // namespace

ListingPrefetcher::ListingPrefetcher(Bounds bounds, unsigned workers) : bounds_(std::move(bounds))
{
    for (unsigned i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
}

ListingPrefetcher::~ListingPrefetcher()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    workReady_.notify_all();
    for (auto& t : threads_) t.join();
}

bool ListingPrefetcher::enters(const DirectoryEntry& entry, const std::string& path) const
{
    if (!entry.isDirectory || entry.isDataless) return false;
    if (!bounds_.mounts) return entry.device == bounds_.rootDevice;
    std::string_view rest = std::string_view(path).substr(std::min(path.size(), bounds_.root.size()));
    while (rest.starts_with('/')) rest.remove_prefix(1);
    return !bounds_.mounts->isMountPoint(PathParts::child(bounds_.realRoot, rest));
}

void ListingPrefetcher::spawnChildren(const Key& key, const std::string& path, const DirectoryListing::Result& result)
{
    // Without workers nothing is listed ahead, and nothing needs remembering.
    if (threads_.empty()) return;
    std::size_t added = 0;
    for (std::uint32_t i = 0; i < result.entries.size(); ++i) {
        const auto& entry = result.entries[i];
        std::string child = PathParts::child(path, entry.name);
        if (!enters(entry, child)) continue;
        auto job = std::make_shared<Job>();
        job->key = key;
        job->key.push_back(i);
        job->path = std::move(child);
        job->identity = FileKey{entry.device, entry.inode};
        jobs_[job->path] = job;
        pending_.emplace(job->key, job);
        ++added;
    }
    // Wake only as many workers as there is new work for.
    for (std::size_t i = 0; i < added && i < threads_.size(); ++i) workReady_.notify_one();
}

void ListingPrefetcher::work()
{
    std::unique_lock lock(mutex_);
    while (true) {
        workReady_.wait(lock, [this] { return stopping_ || (!pending_.empty() && buffered_ < bufferLimit); });
        if (stopping_) return;
        // The folder the walk will need soonest comes first.
        auto first = pending_.begin();
        auto job = first->second;
        pending_.erase(first);
        job->state = Job::State::running;
        lock.unlock();
        auto result = listing(job->path, job->identity);
        lock.lock();
        spawnChildren(job->key, job->path, result);
        job->weight = std::max<std::size_t>(1, result.entries.size());
        job->result = std::move(result);
        job->state = Job::State::done;
        buffered_ += job->weight;
        jobDone_.notify_all();
    }
}

DirectoryListing::Result ListingPrefetcher::take(const std::string& path, const Key& key,
                                                 const std::optional<FileKey>& identity, std::stop_token stop)
{
    std::unique_lock lock(mutex_);
    auto it = jobs_.find(path);
    if (it == jobs_.end() || it->second->state == Job::State::pending) {
        if (it != jobs_.end()) {
            pending_.erase(it->second->key);
            jobs_.erase(it);
        }
        lock.unlock();
        auto result = listing(path, identity);
        lock.lock();
        spawnChildren(key, path, result);
        return result;
    }
    auto job = it->second;
    if (!jobDone_.wait(lock, stop, [&] { return job->state == Job::State::done; })) throw ScanCancelled();
    jobs_.erase(path);
    buffered_ -= job->weight;
    workReady_.notify_one();
    return std::move(job->result);
}

}  // namespace lumetry
