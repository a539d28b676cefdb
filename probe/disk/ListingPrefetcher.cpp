#include "probe/disk/ListingPrefetcher.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "core/base/PathParts.h"
#include "probe/FileDescriptor.h"
#include "probe/OpenToRead.h"
#include "probe/disk/InodeBirths.h"
#include "probe/disk/ScanErrors.h"

namespace lumetry {

// A read folder kept open while its subfolders wait to be opened through it.
class ListingPrefetcher::Held {
public:
    Held(int fd, std::atomic<unsigned>& count) : fd_(fd), count_(count) {}
    ~Held()
    {
        fd_.reset();
        --count_;
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    int fd() const { return fd_.get(); }

private:
    FileDescriptor fd_;
    std::atomic<unsigned>& count_;
};

class ListingPrefetcher::Job {
public:
    enum State : int { pending, reading, done };

    std::shared_ptr<const Place> place;
    std::optional<FileKey> identity;
    InodeBirth birth;
    std::uint32_t owner = 0;
    // The parent folder, while it is held open; dropped once this one is open.
    std::shared_ptr<Held> parent;
    std::atomic<int> state = pending;
    Folder folder;
};

namespace {

unsigned defaultHeldLimit()
{
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 1024;
    return static_cast<unsigned>(std::min<rlim_t>(limit.rlim_cur / 4, 1024));
}

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

}  // namespace

ListingPrefetcher::Place::Place(std::shared_ptr<const Place> parent, std::string folderName, std::uint32_t at)
    : up(std::move(parent)), name(std::move(folderName)), index(at), depth(up ? up->depth + 1 : 0)
{}

ListingPrefetcher::Place::~Place()
{
    // Each place let go here has its own parent taken first, so no chain of
    // destructors calls itself as deep as the tree goes.
    std::shared_ptr<const Place> next = std::move(up);
    while (next && next.use_count() == 1) next = std::move(next->up);
}

std::string ListingPrefetcher::Place::below() const
{
    std::vector<const Place*> chain;
    std::size_t length = 0;
    for (const Place* at = this; at->up; at = at->up.get()) {
        chain.push_back(at);
        length += at->name.size() + 1;
    }
    std::string path;
    path.reserve(length);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += (*it)->name;
    }
    return path;
}

bool ListingPrefetcher::Place::before(const Place& other) const
{
    const Place* a = this;
    const Place* b = &other;
    while (a->depth > b->depth) a = a->up.get();
    while (b->depth > a->depth) b = b->up.get();
    // A folder comes before everything inside it.
    if (a == b) return depth < other.depth;
    while (a->up != b->up) {
        a = a->up.get();
        b = b->up.get();
    }
    return a->index < b->index;
}

bool ListingPrefetcher::Earlier::operator()(const JobPtr& a, const JobPtr& b) const
{
    return a->place->before(*b->place);
}

ListingPrefetcher::ListingPrefetcher(Bounds bounds, unsigned workers, std::uint64_t keepBytes,
                                     std::optional<unsigned> heldFolders)
    : bounds_(std::move(bounds)), keepBytes_(keepBytes), heldLimit_(heldFolders.value_or(defaultHeldLimit()))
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
    job->place = std::make_shared<const Place>(nullptr, bounds_.root, 0);
    return job;
}

bool ListingPrefetcher::enters(const DirectoryEntry& entry, std::string_view name, const Place& place) const
{
    if (!entry.isDirectory || entry.isDataless) return false;
    if (!bounds_.mounts) return entry.device == bounds_.rootDevice;
    // Only a folder named like some mount point needs its path looked up.
    if (!bounds_.mounts->mayBeMountPoint(name)) return true;
    std::string rest = place.below();
    if (!rest.empty()) rest += '/';
    rest += name;
    return !bounds_.mounts->isMountPoint(PathParts::child(bounds_.realRoot, rest));
}

int ListingPrefetcher::open(const Job& job, int& error) const
{
    // The root may be reached through a link; a folder below it never is.
    if (!job.identity) {
        const int fd = openToRead(AT_FDCWD, bounds_.root.c_str(), folderFlags);
        if (fd < 0) error = errno;
        return fd;
    }
    constexpr int flags = folderFlags | O_NOFOLLOW;
    FileDescriptor fd;
    if (job.parent) {
        // Through the parent: no path lookup, and no limit on depth.
        fd.reset(openToRead(job.parent->fd(), job.place->name.c_str(), flags, job.owner));
    } else if (const std::string path = PathParts::child(bounds_.root, job.place->below()); path.size() < PATH_MAX) {
        fd.reset(openToRead(AT_FDCWD, path.c_str(), flags, job.owner));
    } else {
        fd.reset(openDeep(job, flags, error));
        if (!fd) return -1;
    }
    if (!fd) {
        error = errno;
        return -1;
    }
    // Only the folder the parent's listing named: a link or another folder
    // that took its place, or the place of a folder above it, is not read.
    struct stat st;
    if (::fstat(fd.get(), &st) != 0 || st.st_dev != job.identity->device || st.st_ino != job.identity->inode) {
        error = ESTALE;
        return -1;
    }
    return fd.release();
}

int ListingPrefetcher::openDeep(const Job& job, int flags, int& error) const
{
    // A path too long for one lookup is followed from the root in pieces
    // that each fit one; the identity check after it still decides.
    const std::string below = job.place->below();
    std::string_view rest = below;
    FileDescriptor at(::open(bounds_.root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    while (at && rest.size() >= PATH_MAX) {
        const std::size_t cut = rest.rfind('/', PATH_MAX - 1);
        if (cut == std::string_view::npos || cut == 0) {
            error = ENAMETOOLONG;
            return -1;
        }
        at.reset(::openat(at.get(), std::string(rest.substr(0, cut)).c_str(),
                          O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        rest.remove_prefix(cut + 1);
    }
    const int fd = at ? openToRead(at.get(), std::string(rest).c_str(), flags, job.owner) : -1;
    if (fd < 0) error = errno;
    return fd;
}

ListingPrefetcher::Folder ListingPrefetcher::read(Job& job)
{
    Folder folder;
    if (job.identity)
        folder.identity = {.device = job.identity->device, .inode = job.identity->inode, .birth = job.birth};
    int error = 0;
    FileDescriptor fd(open(job, error));
    job.parent.reset();
    if (!fd) {
        folder.summary.kind = DirectoryListing::failureKind(error);
        return folder;
    }
    // Where the listing gave no birth time, the generation is read of the
    // folder now open; the root's is read whole, as it was reached.
    if (!job.identity) {
        struct stat st;
        if (::fstat(fd.get(), &st) == 0) {
            folder.identity = {.device = static_cast<std::uint64_t>(st.st_dev),
                               .inode = static_cast<std::uint64_t>(st.st_ino),
                               .birth = InodeBirths::at(fd.get(), "")};
        }
    } else if (job.birth.source == InodeBirth::Source::none) {
        folder.identity->birth = InodeBirths::generationOfOpen(fd.get());
    }
    const Place& place = *job.place;
    folder.summary = FolderSummary::read(
        fd.get(), [&](const DirectoryEntry& entry, std::string_view name) { return enters(entry, name, place); },
        keepBytes_);
    // Kept open for the subfolders while the limit allows; beyond it they are
    // opened by path.
    std::shared_ptr<Held> held;
    if (!folder.summary.folders.empty()) {
        if (held_.fetch_add(1) < heldLimit_) {
            held = std::make_shared<Held>(fd.release(), held_);
        } else {
            --held_;
        }
    }
    folder.children.reserve(folder.summary.folders.size());
    for (std::uint32_t i = 0; i < folder.summary.folders.size(); ++i) {
        const auto& sub = folder.summary.folders[i];
        auto child = std::make_shared<Job>();
        child->place = std::make_shared<const Place>(job.place, sub.name, i);
        child->identity = sub.identity;
        child->birth = sub.birth;
        child->owner = sub.owner;
        child->parent = held;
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
