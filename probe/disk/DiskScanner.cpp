#include "probe/disk/DiskScanner.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <unordered_map>

#include "core/base/PathParts.h"
#include "core/storage/FolderCatalog.h"
#include "core/storage/ProjectRules.h"
#include "core/storage/SizeTreeJson.h"
#include "probe/OpenToRead.h"
#include "probe/SystemError.h"
#include "probe/UsableCores.h"
#include "probe/disk/DirectoryListing.h"
#include "probe/disk/FileKey.h"
#include "probe/disk/InodeBirths.h"
#include "probe/disk/ListingPrefetcher.h"

namespace lumetry {

namespace {

using Clock = std::chrono::steady_clock;

// Beyond this many readers the kernel's own locks, not the cores, set the pace.
constexpr unsigned maxThreads = 8;

// Nodes deeper than this are folded into their folder's rest, and the
// folders down there measured without recursion: every byte is still
// counted, while the walk's own stack and every tree operation (a saved scan
// nests at most SizeTreeJson::maxDepth) stay shallow however deep folders go.
constexpr int keptDepth = 1024;
static_assert(keptDepth < SizeTreeJson::maxDepth);

class Walk {
public:
    Walk(const std::string& home, const std::optional<std::string>& stripPrefix, const DiskScanner::Progress& progress,
         ListingPrefetcher::Bounds bounds, unsigned threads, std::optional<unsigned> heldFolders, std::stop_token stop)
        : home_(home),
          stripPrefix_(stripPrefix),
          progress_(progress),
          stop_(std::move(stop)),
          prefetcher_(std::move(bounds), threads, DiskScanner::keepBytes, heldFolders)
    {}

    SizeNode visitRoot(const std::string& root, std::uint64_t ownSize, Date date)
    {
        return visit(prefetcher_.root(), root, ownSize, date, 0);
    }

    // `job` is dropped once its folder is taken, so the walk holds only the
    // jobs of folders it has yet to enter.
    SizeNode visit(ListingPrefetcher::JobPtr job, const std::string& path, std::uint64_t ownSize, Date date, int depth)
    {
        const bool keeps = depth < keptDepth;
        auto folder = enter(std::move(job), path);
        std::string display = displayPath(path);
        std::string name(PathParts::fileName(display));
        const FolderSummary& summary = folder.summary;
        if (!summary.hasEntries()) {
            return SizeNode{.name = std::move(name),
                            .path = std::move(display),
                            .bytes = 0,
                            .isDirectory = true,
                            .children = {},
                            .restBytes = 0,
                            .restCount = 0,
                            .isLocked = true,
                            .lastUsed = date,
                            .category = StorageCategory::system,
                            .markers = std::nullopt,
                            .identity = folder.identity};
        }

        // Small files arrive as sums; large ones, links and folders one by one,
        // each taken where it stood in the listing.
        std::uint64_t total = summary.fileBytes;
        std::uint64_t restBytes = summary.restBytes;
        std::int64_t restCount = summary.restCount;
        std::vector<SizeNode> children;
        const auto fold = [&](std::uint64_t bytes) {
            restBytes += bytes;
            ++restCount;
        };
        for (const auto& file : summary.files) {
            if (keeps) {
                children.push_back(fileNode(path, file));
            } else {
                fold(file.allocatedBytes);
            }
        }
        const auto countLink = [&](const FolderSummary::File& file) {
            total += file.allocatedBytes;
            if (keeps && file.allocatedBytes >= DiskScanner::keepBytes) {
                children.push_back(fileNode(path, file));
            } else {
                fold(file.allocatedBytes);
            }
        };
        Tally tally;
        for (std::size_t i = 0; i < summary.folders.size(); ++i) {
            const auto& sub = summary.folders[i];
            reachFolder(summary, tally, i, countLink);
            const std::string subPath = PathParts::child(path, sub.name);
            if (!keeps) {
                const std::uint64_t measured = measure(std::move(folder.children[i]), subPath, sub.allocatedBytes);
                total += measured;
                fold(measured);
                continue;
            }
            SizeNode child = visit(std::move(folder.children[i]), subPath, sub.allocatedBytes, sub.accessed, depth + 1);
            total += child.bytes;
            if (child.isLocked || child.bytes >= DiskScanner::keepBytes) {
                // Categorised only when kept: folded folders never need it.
                if (!child.isLocked) child.category = FolderCatalog::category(child.path, home_);
                children.push_back(std::move(child));
            } else {
                fold(child.bytes);
            }
        }
        finishFolder(summary, tally, countLink);

        SizeNodeList kept(std::move(children));
        kept.sortBySize();
        SizeNode node{.name = std::move(name),
                      .path = std::move(display),
                      .bytes = ownSize + total,
                      .isDirectory = true,
                      .children = std::move(kept),
                      .restBytes = restBytes,
                      .restCount = restCount,
                      .isLocked = false,
                      .lastUsed = date,
                      .category = StorageCategory::other,
                      .markers = std::nullopt,
                      .identity = folder.identity};
        if (!summary.markers.empty()) node.markers = std::move(folder.summary.markers);
        return node;
    }

    // The bytes of a folder below the kept depth, counted as visit() counts
    // them and in the same order, with an explicit stack instead of
    // recursion. The path grows and shrinks in one string as the walk goes
    // down and up, so a folder costs the same at any depth.
    std::uint64_t measure(ListingPrefetcher::JobPtr job, const std::string& path, std::uint64_t ownSize)
    {
        struct Frame {
            ListingPrefetcher::Folder folder;
            std::uint64_t total = 0;
            std::size_t next = 0;
            Tally tally;
            std::size_t pathLength = 0;  // of the parent's path
        };
        std::vector<Frame> stack;
        std::string at = path;
        // A folder that can't be read counts nothing, not even its own size.
        const auto descend = [&](ListingPrefetcher::JobPtr entered, std::uint64_t own, std::size_t pathLength) {
            auto folder = enter(std::move(entered), at);
            if (!folder.summary.hasEntries()) return false;
            const std::uint64_t files = folder.summary.fileBytes;
            stack.push_back(Frame{.folder = std::move(folder), .total = own + files, .pathLength = pathLength});
            return true;
        };
        if (!descend(std::move(job), ownSize, at.size())) return 0;
        while (true) {
            Frame& frame = stack.back();
            const auto countLink = [&frame](const FolderSummary::File& file) { frame.total += file.allocatedBytes; };
            const FolderSummary& summary = frame.folder.summary;
            if (frame.next < summary.folders.size()) {
                const std::size_t i = frame.next++;
                const auto& sub = summary.folders[i];
                reachFolder(summary, frame.tally, i, countLink);
                const std::size_t pathLength = at.size();
                if (!at.ends_with('/')) at += '/';
                at += sub.name;
                // `frame` and `sub` are not used past this: entering may move the stack.
                if (!descend(std::move(frame.folder.children[i]), sub.allocatedBytes, pathLength)) {
                    at.resize(pathLength);
                }
                continue;
            }
            finishFolder(summary, frame.tally, countLink);
            const std::uint64_t done = frame.total;
            at.resize(frame.pathLength);
            stack.pop_back();
            if (stack.empty()) return done;
            stack.back().total += done;
        }
    }

    bool sharesLinksOutside() const
    {
        return std::any_of(linksLeft_.begin(), linksLeft_.end(), [](const auto& kv) { return kv.second != 0; });
    }

private:
    // How far the walk has counted one folder's listing.
    struct Tally {
        std::size_t nextLink = 0;
        std::int64_t itemsDone = 0;
        std::uint64_t bytesDone = 0;
    };

    // Takes the folder of `job` at `path`, after checking for a stop and
    // reporting progress.
    ListingPrefetcher::Folder enter(ListingPrefetcher::JobPtr job, const std::string& path)
    {
        if (stop_.stop_requested()) throw ScanCancelled();
        emit(path);
        if (stop_.stop_requested()) throw ScanCancelled();
        return prefetcher_.take(job, stop_);
    }

    // Hard links listed before the subfolder `foldersBefore` (before none
    // when it is past the last): each counted at its first sight in the walk
    // and handed to `count`, and only counted down at any later sight.
    template <class Count>
    void takeLinks(const FolderSummary& summary, Tally& tally, std::size_t foldersBefore, const Count& count)
    {
        const auto& links = summary.links;
        for (; tally.nextLink < links.size() && links[tally.nextLink].foldersBefore <= foldersBefore;
             ++tally.nextLink) {
            const auto& link = links[tally.nextLink];
            auto [it, first] = linksLeft_.try_emplace(link.key, link.linkCount - 1);
            if (!first) {
                if (it->second > 0) --it->second;
                continue;
            }
            bytes_ += link.file.allocatedBytes;
            count(link.file);
        }
    }

    // Counts the listing up to the subfolder `i`, and the subfolder's own
    // size, as the walk is about to enter it.
    template <class Count>
    void reachFolder(const FolderSummary& summary, Tally& tally, std::size_t i, const Count& count)
    {
        const auto& sub = summary.folders[i];
        takeLinks(summary, tally, i, count);
        items_ += sub.itemsBefore - tally.itemsDone;
        tally.itemsDone = sub.itemsBefore;
        bytes_ += sub.bytesBefore - tally.bytesDone;
        tally.bytesDone = sub.bytesBefore;
        bytes_ += sub.allocatedBytes;
    }

    // Counts the rest of the listing once every subfolder is done.
    template <class Count>
    void finishFolder(const FolderSummary& summary, Tally& tally, const Count& count)
    {
        takeLinks(summary, tally, summary.folders.size(), count);
        items_ += summary.items - tally.itemsDone;
        bytes_ += summary.fileBytes - tally.bytesDone;
    }

    SizeNode fileNode(const std::string& folder, const FolderSummary::File& file) const
    {
        SizeNode node{.name = file.name,
                      .path = displayPath(PathParts::child(folder, file.name)),
                      .bytes = file.allocatedBytes,
                      .isDirectory = false,
                      .children = {},
                      .restBytes = 0,
                      .restCount = 0,
                      .isLocked = false,
                      .lastUsed = file.accessed,
                      .category = StorageCategory::other,
                      .markers = std::nullopt,
                      .identity = file.identity};
        node.category = FolderCatalog::category(node.path, home_);
        return node;
    }

    std::string displayPath(const std::string& path) const
    {
        if (!stripPrefix_ || path.compare(0, stripPrefix_->size(), *stripPrefix_) != 0) return path;
        std::string rest = path.substr(stripPrefix_->size());
        return rest.empty() ? "/" : rest;
    }

    void emit(const std::string& path)
    {
        const auto now = Clock::now();
        if (lastEmit_ && now - *lastEmit_ < std::chrono::milliseconds(100)) return;
        lastEmit_ = now;
        if (progress_) progress_(ScanProgress{.items = items_, .bytes = bytes_, .currentPath = displayPath(path)});
    }

    const std::string& home_;
    const std::optional<std::string>& stripPrefix_;
    const DiskScanner::Progress& progress_;
    std::stop_token stop_;
    ListingPrefetcher prefetcher_;
    std::unordered_map<FileKey, std::uint32_t, FileKey::Hash> linksLeft_;
    std::int64_t items_ = 0;
    std::uint64_t bytes_ = 0;
    std::optional<Clock::time_point> lastEmit_;
};

struct WalkResult {
    SizeNode tree;
    bool sharesLinksOutside = false;
};

WalkResult run(const std::string& home, const std::string& root, const std::optional<std::string>& stripPrefix,
               const DiskScanner::Progress& progress, unsigned threads, std::optional<unsigned> heldFolders,
               const std::string& mountTable, std::stop_token stop)
{
    struct stat st;
    if (::stat(root.c_str(), &st) != 0) throw ScanRootMissing();
    // A root folder that can't be read is a failed scan, not an empty map.
    if (S_ISDIR(st.st_mode)) {
        const int fd = openToRead(AT_FDCWD, root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) throw ScanRootUnreadable(systemErrorText(errno));
        ::close(fd);
    }
    const std::uint64_t own = st.st_blocks > 0 ? static_cast<std::uint64_t>(st.st_blocks) * 512 : 0;
    const Date date{static_cast<double>(st.st_mtim.tv_sec)};
    // Mount points are listed with links resolved; the walk names folders
    // below the root as the root was given.
    std::unique_ptr<char, decltype(&::free)> real(::realpath(root.c_str(), nullptr), &::free);
    ListingPrefetcher::Bounds bounds{.root = root,
                                     .realRoot = real ? std::string(real.get()) : root,
                                     .rootDevice = st.st_dev,
                                     .mounts = MountTable::read(mountTable)};
    Walk walk(home, stripPrefix, progress, std::move(bounds), threads, heldFolders, std::move(stop));
    WalkResult result{walk.visitRoot(root, own, date), walk.sharesLinksOutside()};
    if (result.tree.isLocked && S_ISDIR(st.st_mode)) throw ScanRootUnreadable(systemErrorText(EIO));
    if (!result.tree.isLocked) result.tree.category = FolderCatalog::category(result.tree.path, home);
    return result;
}

unsigned defaultThreads()
{
    const unsigned cores = usableCores();
    // The walk itself only adds up summaries; it reads a folder when no worker
    // has, so one worker fewer than cores keeps every core busy.
    return cores < 2 ? 0 : std::min(cores - 1, maxThreads);
}

}  // namespace

DiskScanner::DiskScanner(std::string home, std::optional<unsigned> listingThreads, std::string mountTable,
                         std::optional<unsigned> heldFolders)
    : home_(std::move(home)),
      listingThreads_(listingThreads.value_or(defaultThreads())),
      mountTable_(std::move(mountTable)),
      heldFolders_(heldFolders)
{}

SizeNode DiskScanner::scan(const std::string& root, const std::optional<std::string>& stripPrefix,
                           const Progress& progress, std::stop_token stop) const
{
    return run(home_, root, stripPrefix, progress, listingThreads_, heldFolders_, mountTable_, std::move(stop)).tree;
}

DiskScanner::Measured DiskScanner::measure(const std::string& path, std::stop_token stop) const
{
    DirectoryEntry entry;
    if (!DirectoryListing::describe(AT_FDCWD, path.c_str(), entry)) throw ScanRootMissing();
    // A file is counted as the walk counts it in its folder. A link is
    // followed, as a scan's root is.
    if (!entry.isDirectory && !entry.isSymlink) {
        SizeNode node{.name = std::string(PathParts::fileName(path)),
                      .path = path,
                      .bytes = entry.allocatedBytes,
                      .isDirectory = false,
                      .children = {},
                      .restBytes = 0,
                      .restCount = 0,
                      .isLocked = false,
                      .lastUsed = entry.accessed,
                      .category = FolderCatalog::category(path, home_),
                      .markers = std::nullopt,
                      .identity = ItemIdentity{.device = entry.device, .inode = entry.inode, .birth = entry.birth}};
        if (entry.birth.source == InodeBirth::Source::none)
            node.identity->birth = InodeBirths::at(AT_FDCWD, path.c_str());
        // Counted where the walk first meets one of its names.
        return {std::move(node), entry.linkCount >= 2};
    }
    auto result =
        run(home_, path, std::nullopt, Progress{}, listingThreads_, heldFolders_, mountTable_, std::move(stop));
    return {std::move(result.tree), result.sharesLinksOutside};
}

std::optional<SizeNode> DiskScanner::rescan(const std::string& path, std::stop_token stop) const
{
    Measured measured = measure(path, std::move(stop));
    if (measured.sharesLinksOutside) return std::nullopt;
    return std::move(measured.node);
}

DiskScanner::Remeasured DiskScanner::rescanWithin(const std::string& path, const std::string& scanRoot,
                                                  std::stop_token stop) const
{
    // The walk counts such a file where it first meets one of its names: a
    // folder that holds every name counts it as the scan did, and the scan's
    // own root counts it as the scan did whatever lies outside.
    std::string at = path;
    while (true) {
        Measured measured = measure(at, stop);
        if (!measured.sharesLinksOutside || !PathParts::below(at, scanRoot)) return {at, std::move(measured.node)};
        at = std::string(PathParts::parent(at));
    }
}

}  // namespace lumetry
