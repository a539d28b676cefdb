#include "probe/disk/DiskScanner.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <unordered_map>

#include "core/base/PathParts.h"
#include "core/base/Utf8.h"
#include "core/storage/FolderCatalog.h"
#include "core/storage/ProjectRules.h"
#include "probe/disk/FileKey.h"
#include "probe/disk/ListingPrefetcher.h"

namespace lumetry {

namespace {

using Clock = std::chrono::steady_clock;

class Walk {
public:
    Walk(const std::string& home, const std::optional<std::string>& stripPrefix, const DiskScanner::Progress& progress,
         ListingPrefetcher::Bounds bounds, unsigned threads, std::stop_token stop)
        : home_(home),
          stripPrefix_(stripPrefix),
          progress_(progress),
          stop_(std::move(stop)),
          prefetcher_(std::move(bounds), threads)
    {}

    SizeNode visit(const std::string& path, std::uint64_t ownSize, Date date, ListingPrefetcher::Key& key,
                   const std::optional<FileKey>& identity)
    {
        if (stop_.stop_requested()) throw ScanCancelled();
        emit(path);
        if (stop_.stop_requested()) throw ScanCancelled();

        std::string display = displayPath(path);
        std::string name(PathParts::fileName(display));
        auto listing = prefetcher_.take(path, key, identity, stop_);
        if (!listing.hasEntries()) {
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
                            .markers = std::nullopt};
        }

        std::uint64_t total = 0;
        std::uint64_t restBytes = 0;
        std::int64_t restCount = 0;
        std::vector<SizeNode> children;
        std::vector<std::string> markers;
        for (std::uint32_t i = 0; i < listing.entries.size(); ++i) {
            const auto& entry = listing.entries[i];
            ++items_;
            if (ProjectRules::isMarker(entry.name, entry.isDirectory)) markers.push_back(entry.name);
            if (entry.isDirectory) {
                std::string childPath = PathParts::child(path, entry.name);
                if (!prefetcher_.enters(entry, childPath)) continue;
                bytes_ += entry.allocatedBytes;
                key.push_back(i);
                SizeNode child =
                    visit(childPath, entry.allocatedBytes, entry.accessed, key, FileKey{entry.device, entry.inode});
                key.pop_back();
                total += child.bytes;
                // A name that isn't UTF-8 can't be stored or removed safely: folded.
                if ((child.isLocked || child.bytes >= DiskScanner::keepBytes) && Utf8::isValid(entry.name)) {
                    // Categorised only when kept: folded folders never need it.
                    if (!child.isLocked) child.category = FolderCatalog::category(child.path, home_);
                    children.push_back(std::move(child));
                } else {
                    restBytes += child.bytes;
                    ++restCount;
                }
                continue;
            }
            if (!entry.isSymlink && entry.linkCount >= 2) {
                auto [it, first] = linksLeft_.try_emplace(FileKey{entry.device, entry.inode}, entry.linkCount - 1);
                if (!first) {
                    if (it->second > 0) --it->second;
                    continue;
                }
            }
            total += entry.allocatedBytes;
            bytes_ += entry.allocatedBytes;
            if (entry.allocatedBytes >= DiskScanner::keepBytes && Utf8::isValid(entry.name)) {
                children.push_back(SizeNode{.name = entry.name,
                                            .path = displayPath(PathParts::child(path, entry.name)),
                                            .bytes = entry.allocatedBytes,
                                            .isDirectory = false,
                                            .children = {},
                                            .restBytes = 0,
                                            .restCount = 0,
                                            .isLocked = false,
                                            .lastUsed = entry.accessed,
                                            .category = StorageCategory::other,
                                            .markers = std::nullopt});
                children.back().category = FolderCatalog::category(children.back().path, home_);
            } else {
                restBytes += entry.allocatedBytes;
                ++restCount;
            }
        }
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
                      .markers = std::nullopt};
        if (!markers.empty()) node.markers = std::move(markers);
        return node;
    }

    bool sharesLinksOutside() const
    {
        return std::any_of(linksLeft_.begin(), linksLeft_.end(), [](const auto& kv) { return kv.second != 0; });
    }

private:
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
               const DiskScanner::Progress& progress, unsigned threads, const std::string& mountTable,
               std::stop_token stop)
{
    struct stat st;
    if (::stat(root.c_str(), &st) != 0) throw ScanRootMissing();
    const std::uint64_t own = st.st_blocks > 0 ? static_cast<std::uint64_t>(st.st_blocks) * 512 : 0;
    const Date date{static_cast<double>(st.st_mtim.tv_sec)};
    // Mount points are listed with links resolved; the walk names folders
    // below the root as the root was given.
    std::unique_ptr<char, decltype(&::free)> real(::realpath(root.c_str(), nullptr), &::free);
    ListingPrefetcher::Bounds bounds{.root = root,
                                     .realRoot = real ? std::string(real.get()) : root,
                                     .rootDevice = st.st_dev,
                                     .mounts = MountTable::read(mountTable)};
    Walk walk(home, stripPrefix, progress, std::move(bounds), threads, std::move(stop));
    ListingPrefetcher::Key key;
    WalkResult result{walk.visit(root, own, date, key, std::nullopt), walk.sharesLinksOutside()};
    if (!result.tree.isLocked) result.tree.category = FolderCatalog::category(result.tree.path, home);
    return result;
}

unsigned defaultThreads()
{
    const unsigned cores = std::thread::hardware_concurrency();
    // One or two helpers only trade places with the walk; from three on they
    // list ahead of it.
    return cores < 4 ? 0 : std::min(cores - 1, 4u);
}

}  // namespace

DiskScanner::DiskScanner(std::string home, std::optional<unsigned> listingThreads, std::string mountTable)
    : home_(std::move(home)),
      listingThreads_(listingThreads.value_or(defaultThreads())),
      mountTable_(std::move(mountTable))
{}

SizeNode DiskScanner::scan(const std::string& root, const std::optional<std::string>& stripPrefix,
                           const Progress& progress, std::stop_token stop) const
{
    return run(home_, root, stripPrefix, progress, listingThreads_, mountTable_, std::move(stop)).tree;
}

std::optional<SizeNode> DiskScanner::rescan(const std::string& folder, std::stop_token stop) const
{
    auto result = run(home_, folder, std::nullopt, Progress{}, listingThreads_, mountTable_, std::move(stop));
    if (result.sharesLinksOutside) return std::nullopt;
    return std::move(result.tree);
}

}  // namespace lumetry
