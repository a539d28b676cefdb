#include "probe/disk/ListingPrefetcher.h"

#include <algorithm>

#include "core/base/PathParts.h"
#include "probe/disk/ScanErrors.h"

namespace lumetry {

class ListingPrefetcher::Job {
public:
    enum State : int { pending, reading, done };

    // Position in the walk: the subfolder index at every level.
    std::vector<std::uint32_t> key;
    std::string path;
    std::optional<FileKey> identity;
    std::atomic<int> state = pending;
    Folder folder;
};

bool ListingPrefetcher::Earlier::operator()(const JobPtr& a, const JobPtr& b) const { return a->key < b->key; }

ListingPrefetcher::ListingPrefetcher(Bounds bounds, unsigned workers, std::uint64_t keepBytes)
    : bounds_(std::move(bounds)),
      keepBytes_(keepBytes),
      enters_([this](const DirectoryEntry& entry, const std::string& path) { return enters(entry, path); })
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

ListingPrefetcher::JobPtr ListingPrefetcher::root() const
{
    auto job = std::make_shared<Job>();
    job->path = bounds_.root;
    return job;
}

bool ListingPrefetcher::enters(const DirectoryEntry& entry, const std::string& path) const
{
    if (!entry.isDirectory || entry.isDataless) return false;
    if (!bounds_.mounts) return entry.device == bounds_.rootDevice;
    std::string_view rest = std::string_view(path).substr(std::min(path.size(), bounds_.root.size()));
    while (rest.starts_with('/')) rest.remove_prefix(1);
    return !bounds_.mounts->isMountPoint(PathParts::child(bounds_.realRoot, rest));
}

ListingPrefetcher::Folder ListingPrefetcher::read(Job& job)
{
    Folder folder{FolderSummary::read(job.path, job.identity, enters_, keepBytes_), {}};
    folder.children.reserve(folder.summary.folders.size());
    for (std::uint32_t i = 0; i < folder.summary.folders.size(); ++i) {
        const auto& sub = folder.summary.folders[i];
        auto child = std::make_shared<Job>();
        child->key.reserve(job.key.size() + 1);
        child->key = job.key;
        child->key.push_back(i);
        child->path = sub.path;
        child->identity = sub.identity;
        folder.children.push_back(std::move(child));
    }
    return folder;
}

void ListingPrefetcher::queueLocked(const std::vector<JobPtr>& children)
{
    for (const auto& child : children) pending_.insert(child);
    // Wake only as many sleeping workers as there is new work for.
    const int wake = std::min<int>(sleepers_.load(), static_cast<int>(children.size()));
    for (int i = 0; i < wake; ++i) workReady_.notify_one();
}

void ListingPrefetcher::queue(const std::vector<JobPtr>& children)
{
    // Without workers nothing is read ahead, and nothing needs remembering.
    if (threads_.empty() || children.empty()) return;
    std::lock_guard lock(mutex_);
    queueLocked(children);
}

ListingPrefetcher::JobPtr ListingPrefetcher::popLocked()
{
    if (pending_.empty() || buffered_.load() >= bufferLimit) return nullptr;
    // The folder the walk will need soonest comes first.
    JobPtr job = *pending_.begin();
    pending_.erase(pending_.begin());
    job->state.store(Job::reading);
    return job;
}

void ListingPrefetcher::readAhead(const JobPtr& job, std::unique_lock<std::mutex>& lock)
{
    lock.unlock();
    job->folder = read(*job);
    lock.lock();
    // The children are queued in the same hold of the lock as the next job
    // is taken: one lock per folder.
    queueLocked(job->folder.children);
    ++buffered_;
    job->state.store(Job::done);
    if (awaited_.load() == job.get()) {
        ++signal_;
        signal_.notify_all();
    }
}

void ListingPrefetcher::work()
{
    std::unique_lock lock(mutex_);
    while (true) {
        JobPtr job;
        while (true) {
            // Counted as asleep before the buffer is read: a walk that frees
            // room after that read sees the sleeper and wakes it.
            ++sleepers_;
            if (stopping_ || (job = popLocked())) {
                --sleepers_;
                break;
            }
            workReady_.wait(lock);
            --sleepers_;
        }
        if (stopping_) return;
        readAhead(job, lock);
    }
}

void ListingPrefetcher::consumed()
{
    // Workers held back by a full buffer go on once it is below the limit.
    if (buffered_.fetch_sub(1) == bufferLimit && sleepers_.load() > 0) {
        std::lock_guard lock(mutex_);
        workReady_.notify_all();
    }
}

ListingPrefetcher::Folder ListingPrefetcher::take(const JobPtr& job, std::stop_token stop)
{
    if (threads_.empty()) return read(*job);
    std::unique_lock lock(mutex_);
    if (job->state.load() == Job::pending) {
        pending_.erase(job);
        job->state.store(Job::reading);
        lock.unlock();
        Folder folder = read(*job);
        queue(folder.children);
        return folder;
    }
    // A worker is reading it. Rather than wait, read ahead like a worker
    // while there is something to read.
    std::stop_callback wake(stop, [this] {
        ++signal_;
        signal_.notify_all();
    });
    while (job->state.load() != Job::done) {
        if (stop.stop_requested()) throw ScanCancelled();
        if (JobPtr other = popLocked()) {
            readAhead(other, lock);
            continue;
        }
        lock.unlock();
        const int seen = signal_.load();
        awaited_.store(job.get());
        if (job->state.load() != Job::done && !stop.stop_requested()) signal_.wait(seen);
        awaited_.store(nullptr);
        lock.lock();
    }
    lock.unlock();
    consumed();
    return std::move(job->folder);
}

}  // namespace lumetry
