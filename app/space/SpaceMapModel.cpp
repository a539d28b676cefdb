/*
 * Keeps the tree of disk sizes and what the screen derives from it: focus, inspected item, rings,
 * rebuild plans and the removal list. Scans and re-measures run on two workers, which post their
 * results back, so the tree is not changed on a worker's thread. A whole new tree comes in through
 * adopt; removals and re-measures swap in an edited one, move focus and inspection to what
 * survives, then recompute. Positions are kept as paths because node pointers don't outlive a
 * swap. A fixture model can be browsed and pruned, but doesn't scan or save.
 */
#include "app/space/SpaceMapModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <unistd.h>

#include "app/kit/PostTo.h"
#include "app/section/ShellState.h"
#include "app/space/SpaceText.h"
#include "core/base/PathParts.h"
#include "core/storage/ProjectAdvisor.h"
#include "core/storage/SunburstLayout.h"
#include "probe/WallClock.h"
#include "probe/disk/DiskScanner.h"
#include "probe/disk/PathSpelling.h"
#include "probe/disk/ScanErrors.h"

namespace lumetry {

namespace {

// Whether a child's path leads to `target`, as the tree's own lookup decides.
bool leadsTo(std::string_view target, std::string_view child)
{
    if (target == child) return true;
    // A child such as "/" already ends in the separator, so a plain prefix test is enough.
    if (!child.empty() && child.back() == '/') return target.starts_with(child);
    // The next character must be a slash, or "/Users/me" would seem to lead to "/Users/meg".
    return target.size() > child.size() && target.starts_with(child) && target[child.size()] == '/';
}

// The outermost of `folders`, each once, by path.
std::vector<std::string> outermostOf(const std::vector<std::string>& folders)
{
    std::vector<std::string> outermost;
    for (const std::string& folder : folders) {
        // Compared with the whole input and not with the result so far, so the order of the input
        // doesn't matter: "/a/b", "/a", "/a" gives just "/a". The inequality keeps two copies of a
        // folder from ruling each other out.
        const bool nested = std::any_of(folders.begin(), folders.end(), [&](const std::string& other) {
            return other != folder && PathParts::below(folder, other);
        });
        if (!nested && std::find(outermost.begin(), outermost.end(), folder) == outermost.end()) {
            outermost.push_back(folder);
        }
    }
    std::sort(outermost.begin(), outermost.end());
    return outermost;
}

// The Trash folders a move put its items in, as it names them: the folder
// holding each moved item's files/.
std::vector<std::string> trashesOf(const std::vector<TrashResult>& results)
{
    std::vector<std::string> trashes;
    for (const TrashResult& result : results) {
        if (result.outcome.kind != TrashResult::Outcome::Kind::moved || result.outcome.text.empty()) continue;
        // Two steps up: "/T/files/x" gives "/T/files", then "/T".
        std::string trash(PathParts::parent(PathParts::parent(result.outcome.text)));
        if (std::find(trashes.begin(), trashes.end(), trash) == trashes.end()) trashes.push_back(std::move(trash));
    }
    return trashes;
}

// `path` as a tree rooted at `treePath` spells it: every link resolved, then
// re-rooted at the tree's own spelling. Itself when it can't be resolved.
std::string spelledUnder(const std::string& path, const std::string& treePath)
{
    const auto real = PathSpelling::followed(path);
    const auto root = PathSpelling::followed(treePath);
    if (!real || !root) return path;
    return PathParts::rerooted(*real, *root, treePath);
}

// Shared by the scan thread and the main thread, with the mutex guarding both fields. posted stays
// true from the moment a report is queued until the main thread has read latest.
struct ProgressSlot {
    std::mutex mutex;
    ScanProgress latest;
    bool posted = false;
};

}  // namespace

SpaceMapModel::SpaceMapModel(std::string home, ScanCache cache, bool logsCleans, Services services, QObject* parent)
    : QObject(parent),
      home_(std::move(home)),
      cache_(std::move(cache)),
      logsCleans_(logsCleans),
      services_(std::move(services)),
      scanner_("lumetry-scan", postTo(this), SerialWorker::AtExit::cancel),
      measurer_("lumetry-measure", postTo(this), SerialWorker::AtExit::cancel)
{
    // Services left empty get the real ones, so the rest of the class can call access and now
    // without testing them. shownAt_ needs now and so comes last.
    if (!services_.access) services_.access = [](const std::string& h) { return FullDiskAccess::state(h); };
    if (!services_.now) services_.now = WallClock::now;
    shownAt_ = services_.now();
}

// appear, rescan and persist return early for a fixture, so the cache named here is neither loaded
// nor saved. The paths are read from the fixture before it is moved into root_, and recompute
// comes last because it needs all of them.
SpaceMapModel::SpaceMapModel(SizeNode fixture, Date scannedAt, std::string home, std::optional<std::string> inspecting,
                             QObject* parent)
    : SpaceMapModel(std::move(home), ScanCache{.path = QDir::temp().filePath("unused-space-map.json").toStdString()},
                    true, {}, parent)
{
    isFixture_ = true;
    state_ = State::ready();
    focusPath_ = fixture.path;
    inspectedPath_ = inspecting.value_or(fixture.path);
    root_ = std::move(fixture);
    scannedAt_ = scannedAt;
    recompute();
}

// The scan and the re-measure are asked to stop and joined before anything they
// hand back could reach this object.
SpaceMapModel::~SpaceMapModel() = default;

void SpaceMapModel::waitForWorkers()
{
    scanner_.waitIdle();
    measurer_.waitIdle();
}

void SpaceMapModel::setState(State state)
{
    if (state_ == state) return;
    state_ = std::move(state);
    emit stateChanged();
}

void SpaceMapModel::setProgress(std::optional<ScanProgress> progress)
{
    if (progress_ == progress) return;
    progress_ = std::move(progress);
    emit progressChanged();
}

void SpaceMapModel::setInspectedPath(std::optional<std::string> path)
{
    // A notice belongs to the item shown so far, so going to another one drops it, while setting
    // the same path keeps it. Testing removal_ directly avoids creating the removal model just for
    // this.
    if (removal_ && path != inspectedPath_) removal_->dropNotice();
    inspectedPath_ = std::move(path);
    emit inspectedChanged();
}

void SpaceMapModel::setHovered(std::optional<SunburstArc> arc)
{
    if (hovered_ == arc) return;
    hovered_ = std::move(arc);
    emit hoveredChanged();
}

// Falls back to the root when the focus path is no longer in the tree, so the result is null just
// when there is no tree. The pointer leads into root_ and must not be kept across a change of it.
const SizeNode* SpaceMapModel::focus() const
{
    if (!root_) return nullptr;
    const SizeNode* node = root_->node(focusPath_.value_or(root_->path));
    return node ? node : &*root_;
}

const SizeNode* SpaceMapModel::inspected() const
{
    if (!root_) return nullptr;
    const std::string& path = inspectedPath_ ? *inspectedPath_ : focusPath_ ? *focusPath_ : root_->path;
    const SizeNode* node = root_->node(path);
    return node ? node : focus();
}

// Walks down from the root, at each level taking the first child whose path leads to the focus. At
// the root the chain has one entry; if no child leads on, it is empty and not a partial chain.
std::vector<const SizeNode*> SpaceMapModel::breadcrumb() const
{
    const SizeNode* target = focus();
    if (!target) return {};
    std::vector<const SizeNode*> chain{&*root_};
    const SizeNode* at = &*root_;
    while (at->path != target->path) {
        const SizeNode* next = nullptr;
        for (const SizeNode& child : at->children) {
            if (leadsTo(target->path, child.path)) {
                next = &child;
                break;
            }
        }
        if (!next) return {};
        at = next;
        chain.push_back(at);
    }
    return chain;
}

void SpaceMapModel::appear()
{
    if (isFixture_) return;
    access_ = services_.access(home_);
    emit accessChanged();
    if (!activationHooked_) {
        activationHooked_ = true;
        if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            // Coming back to the app re-reads access; it never starts a scan.
            connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
                if (s != Qt::ApplicationActive) return;
                access_ = services_.access(home_);
                emit accessChanged();
            });
        }
    }
    // With a tree in place, appearing again does no more than refresh the access state. Otherwise
    // a saved scan is preferred to a new one.
    if (root_) return;
    if (state_.kind == State::Kind::scanning) return;
    if (std::optional<CachedScan> saved = cache_.load()) {
        // persist refuses to save without this path, and the removals applied just below end in a
        // persist.
        scanRootPath_ = saved->root;
        adopt(std::move(saved->tree), saved->scannedAt);
        // The saved tree may still hold what was removed before this map was made.
        if (shell_ && !shell_->removedPaths().empty()) afterRemoval(shell_->removedPaths());
        return;
    }
    rescan();
}

// Clears the leftovers of both workers before the new scan starts. Folders still waiting to be
// measured can be forgotten, since the scan reads the disk afresh. The old tree stays in place
// until finishScan replaces it.
void SpaceMapModel::rescan()
{
    if (isFixture_) return;
    if (removal_) removal_->dropNotice();
    scanner_.supersede();
    // A re-measure cut short still saves what it had measured.
    if (remeasuring_) persist();
    measurer_.supersede();
    remeasuring_ = false;
    unmeasured_.clear();
    movedDuringScan_.clear();
    scanRunning_ = true;
    setState(State::scanning());
    setProgress(std::nullopt);

    const ScanRoot scanRoot = ScanRoot::forAccess(access_, home_, services_.wholeDisk);
    // Copied here so the worker doesn't read members, and so the result is saved with the access
    // the scan began with, even if that changes meanwhile.
    const FullDiskAccess::State access = access_;
    auto slot = std::make_shared<ProgressSlot>();
    scanner_.run([this, scanRoot, access, slot, home = home_](const SerialWorker::Job& job) {
        // On the scan thread: reports are coalesced, one waiting on the main thread at a time.
        const auto onProgress = [this, &job, slot](const ScanProgress& progress) {
            std::lock_guard lock(slot->mutex);
            slot->latest = progress;
            if (slot->posted) return;  // one report waits already; it will carry this one
            slot->posted = true;
            job.post([this, slot] {
                ScanProgress latest;
                {
                    std::lock_guard inner(slot->mutex);
                    latest = slot->latest;
                    // Cleared under the same lock that read latest, so a report coming after it
                    // queues a new post and isn't lost.
                    slot->posted = false;
                }
                // A report that arrives once the scan has ended must not bring the progress back.
                if (scanRunning_) setProgress(latest);
            });
        };
        try {
            const DiskScanner scanner(home);
            auto tree =
                std::make_shared<SizeNode>(scanner.scan(scanRoot.path, scanRoot.stripPrefix, onProgress, job.stop()));
            // The shared pointer lets the closure be copied without copying the nodes; the tree is
            // moved out when it runs.
            job.post([this, tree, path = scanRoot.path, access] { finishScan(std::move(*tree), path, access); });
        } catch (const ScanCancelled&) {
            // Handled ahead of general errors, so a stopped scan goes back to ready or idle and
            // isn't shown as failed.
            job.post([this] { finishCancelled(); });
        } catch (const std::exception& error) {
            // The text is copied because the exception is gone by the time the closure runs.
            job.post([this, text = std::string(error.what())] {
                scanRunning_ = false;
                setState(State::failed(text));
            });
        }
    });
}

void SpaceMapModel::cancelScan()
{
    // Just asks the worker to stop. The state changes later, when finishCancelled arrives.
    if (scanRunning_) scanner_.stop();
}

void SpaceMapModel::finishScan(SizeNode tree, const std::string& rootPath, FullDiskAccess::State access)
{
    scanRunning_ = false;
    // The walk may have counted these items before they were moved. They are pruned before the
    // save, so the cache doesn't bring them back.
    if (!movedDuringScan_.empty()) {
        tree = tree.removing(movedDuringScan_);
        movedDuringScan_.clear();
    }
    const Date scannedAt = services_.now();
    scanRootPath_ = rootPath;
    // Saves a copy, so this must come before the tree is moved into adopt.
    saver_.save(cache_, CachedScan{.tree = tree, .scannedAt = scannedAt, .root = rootPath, .access = access});
    adopt(std::move(tree), scannedAt);
}

void SpaceMapModel::finishCancelled()
{
    scanRunning_ = false;
    setState(root_ ? State::ready() : State::idle());
    setProgress(std::nullopt);
}

// The removal model is given the new tree as soon as root_ holds it, because its old pointer leads
// into the replaced one. Focus and inspection go back to the root before recompute, which reads
// both.
void SpaceMapModel::adopt(SizeNode tree, Date scannedAt)
{
    removal().dropNotice();
    root_ = std::move(tree);
    removal().treeChanged(&*root_);
    scannedAt_ = scannedAt;
    focusPath_ = root_->path;
    inspectedPath_ = root_->path;
    emit rootChanged();
    setState(State::ready());
    setProgress(std::nullopt);
    recompute();
}

// Saves with the time of the original scan, so a tree that was merely pruned or re-measured
// doesn't pass for a fresh one.
void SpaceMapModel::persist()
{
    if (isFixture_ || !root_ || !scanRootPath_) return;
    saver_.save(cache_, CachedScan{.tree = *root_,
                                   .scannedAt = scannedAt_.value_or(services_.now()),
                                   .root = *scanRootPath_,
                                   .access = access_});
}

// Rebuilds what depends on the focus. The hovered arc goes first, since it belongs to the old
// rings, and focusRebuild_ must be ready before refreshInspected, which reuses it when the focus
// is also the inspected item.
void SpaceMapModel::recompute()
{
    setHovered(std::nullopt);
    const SizeNode* f = focus();
    arcs_ = f ? SunburstLayout::arcs(*f, rings, smallestArcDegrees) : std::vector<SunburstArc>{};
    focusRebuild_ = f ? ProjectAdvisor::plan(*f, home_) : RebuildPlan{};
    emit focusChanged();
    refreshInspected();
}

// Measured against shownAt_, which refreshInspected renews, and not against the clock at each
// call.
std::string SpaceMapModel::lastUsedLine(const SizeNode& node) const { return SpaceText::lastUsedLine(node, shownAt_); }

void SpaceMapModel::refreshInspected()
{
    shownAt_ = services_.now();
    // The item the details show, so its lists are never another's.
    const SizeNode* node = inspected();
    biggestFiles_ = node ? node->biggestFiles(biggestFileCount) : std::vector<SizeNode>{};
    const SizeNode* f = focus();
    if (!node) {
        rebuild_ = RebuildPlan{};
    } else if (f && f->path == node->path) {
        rebuild_ = focusRebuild_;  // already worked out for the focus
    } else {
        rebuild_ = ProjectAdvisor::plan(*node, home_);
    }
    emit inspectedChanged();
}

// An item that opens becomes the focus; any other is just inspected and the rings stay as they
// are. An unknown path does nothing.
void SpaceMapModel::open(const std::string& path)
{
    const SizeNode* node = root_ ? root_->node(path) : nullptr;
    if (!node) return;
    if (removal_ && node->path != inspectedPath_) removal_->dropNotice();
    if (opens(*node)) {
        zoom(node->path);
        return;
    }
    inspectedPath_ = node->path;
    refreshInspected();
}

// A folder without listed children still opens if it has rest bytes, as the sample's
// Library/Caches/pip does with 1.1 billion. The locked Library/Mail doesn't.
bool SpaceMapModel::opens(const SizeNode& node)
{
    return node.isDirectory && !node.isLocked && (!node.children.empty() || node.restBytes != 0);
}

void SpaceMapModel::zoom(const std::string& path)
{
    const SizeNode* node = root_ ? root_->node(path) : nullptr;
    if (!node || !node->isDirectory || node->isLocked) return;
    if (removal_) removal_->dropNotice();
    focusPath_ = path;
    inspectedPath_ = path;
    recompute();  // the rings, the focus plan and the inspected item's lists
}

// From home, work, fernwick this moves the focus to work and leaves fernwick inspected, so the
// user sees where they came from. At the root it does nothing. The inspected path is set after
// zoom, because zoom sets it to the parent.
void SpaceMapModel::zoomOut()
{
    const auto chain = breadcrumb();
    if (chain.size() < 2) return;
    const std::string left = chain.back()->path;
    const std::string parent = chain[chain.size() - 2]->path;
    zoom(parent);
    inspectedPath_ = left;
    refreshInspected();
}

void SpaceMapModel::toggleSelection(const SunburstArc& arc)
{
    if (arc.kind != SunburstKind::node || !root_) return;
    if (const SizeNode* node = root_->node(arc.path)) removal().toggle(*node);
}

// Created at first use and owned by this object as its QObject parent. The extras, the measuring
// of unknown items and the logger are settled at that moment, so a later change of services_
// doesn't reach it.
RemovalModel& SpaceMapModel::removal()
{
    if (!removal_) {
        std::vector<std::string> extras = services_.extras;
        if (extras.empty()) extras = RemovalModel::protectedExtras(home_);
        removal_ = new RemovalModel(
            home_, std::move(extras), logsCleans_,
            [this](const std::vector<std::string>& paths) {
                // Reads the results at the time of the call, so the phase must still hold those of
                // this move.
                afterRemoval(paths, trashesOf(removal_->phase().results));
            },
            this);
        connect(removal_, &RemovalModel::shownItemsChanged, this, &SpaceMapModel::measureAgain);
        connect(removal_, &RemovalModel::noticeChanged, this, &SpaceMapModel::noticeChanged);
        if (!isFixture_) removal_->setMeasuresUnknownItems(true);
        if (services_.logClean) removal_->setCleanLogger(services_.logClean);
    }
    return *removal_;
}

std::string SpaceMapModel::survivor(std::string_view vanished, const SizeNode& tree)
{
    std::string candidate(vanished);
    // Climbs until a folder is found in the tree: if "/Users/me/work/api" is gone, its ".venv"
    // ends at "/Users/me/work". The length test stops the climb at the tree's own path, and the
    // parent test stops it where a path has no further parent.
    while (candidate.size() > tree.path.size()) {
        if (tree.node(candidate)) return candidate;
        std::string parent(PathParts::parent(candidate));
        if (parent == candidate) break;
        candidate = std::move(parent);
    }
    return tree.node(candidate) ? candidate : tree.path;
}

void SpaceMapModel::followRemovals(ShellState* shell)
{
    // The first shell stays: a second call would connect the signal again and apply each removal
    // twice.
    if (isFixture_ || !shell || shell_) return;
    shell_ = shell;
    // These removals come without Trash folders, so just the folders the items left are measured
    // again.
    connect(shell, &ShellState::pathsRemoved, this,
            [this](const std::vector<std::string>& paths) { afterRemoval(paths); });
}

std::vector<std::string> SpaceMapModel::foldersToMeasure(const std::vector<std::string>& removed,
                                                         std::string_view treePath)
{
    // Removing "/Users/me/work/site/.git" and "/Users/me/work/api/.venv" gives work/site and
    // work/api; if something directly in work went too, work alone is left.
    std::vector<std::string> folders;
    for (const std::string& path : removed) {
        std::string parent(PathParts::parent(path));
        // The tree's own path is not measured again: the prune is exact there.
        if (!PathParts::below(parent, treePath)) continue;
        if (std::find(folders.begin(), folders.end(), parent) == folders.end()) folders.push_back(std::move(parent));
    }
    return outermostOf(folders);
}

std::vector<std::string> SpaceMapModel::foldersToMeasure(const std::vector<std::string>& removed,
                                                         const std::vector<std::string>& trashes, const SizeNode& tree)
{
    std::vector<std::string> folders = foldersToMeasure(removed, tree.path);
    for (const std::string& trash : trashes) {
        // A Trash outside the tree has no size shown here, so its growth doesn't matter.
        if (trash != tree.path && !PathParts::below(trash, tree.path)) continue;
        // Its own folder may have been too small to keep, or not there yet.
        folders.push_back(survivor(trash, tree));
    }
    return outermostOf(folders);
}

void SpaceMapModel::afterRemoval(const std::vector<std::string>& paths, const std::vector<std::string>& trashes)
{
    // The running walk may already have passed these items, so finishScan takes them out of its
    // result. The tree shown meanwhile is pruned below as well.
    if (state_.kind == State::Kind::scanning) movedDuringScan_.insert(paths.begin(), paths.end());
    if (!root_) return;
    root_ = root_->removing(std::unordered_set<std::string>(paths.begin(), paths.end()));
    emit rootChanged();
    removal().treeChanged(&*root_);
    landOnSurvivors();
    recompute();
    // The pruned tree is saved before the walk starts, so the removal is kept even if the
    // re-measure never finishes.
    persist();
    if (isFixture_) return;

    // The move names each Trash as it reached it; the tree may spell the same
    // folder through a link. A few lstat calls here, not a copy of the tree
    // for the worker.
    std::vector<std::string> trashesInTree;
    for (const std::string& trash : trashes) trashesInTree.push_back(spelledUnder(trash, root_->path));
    remeasure(foldersToMeasure(paths, trashesInTree, *root_), false);
}

void SpaceMapModel::landOnSurvivors()
{
    // The focus is settled first because a vanished inspected item falls back to it.
    if (focusPath_ && !root_->node(*focusPath_)) focusPath_ = survivor(*focusPath_, *root_);
    if (inspectedPath_ && !root_->node(*inspectedPath_)) inspectedPath_ = focusPath_.value_or(root_->path);
}

void SpaceMapModel::measureAgain(const std::vector<std::string>& paths)
{
    std::vector<std::string> folders;
    for (const std::string& path : paths) {
        if (isFixture_ || !root_ || !root_->node(path) || path == root_->path) {
            // Said to be measured again, it can't be.
            const auto& notice = removal().notice();
            if (notice && notice->path == path) removal().noticeMeasured(false);
            continue;
        }
        // Its folder, so a small item made there folds into it and what took
        // the shown one's name elsewhere is seen too; the tree's own as well.
        folders.emplace_back(PathParts::parent(path));
    }
    // The flag says something was found changed on disk, which makes the worker use rescanWithin
    // for these folders.
    remeasure(std::move(folders), true);
}

void SpaceMapModel::remeasure(std::vector<std::string> items, bool changed)
{
    // Starting a new job replaces the running one, so the folders that one hasn't delivered yet
    // are merged in. An unchanged "/Users/me/work/site" and a waiting, changed "/Users/me/work"
    // become one entry for work, marked changed.
    std::vector<std::string> paths = items;
    for (const Unmeasured& u : unmeasured_) paths.push_back(u.path);
    std::vector<Unmeasured> outermost;
    for (std::string& path : outermostOf(paths)) {
        // A folder that holds an item found changed is measured as that item needs.
        const auto holds = [&path](const std::string& inner) { return inner == path || PathParts::below(inner, path); };
        bool holdsChanged = changed && std::any_of(items.begin(), items.end(), holds);
        for (const Unmeasured& u : unmeasured_) holdsChanged = holdsChanged || (u.changed && holds(u.path));
        outermost.push_back({std::move(path), holdsChanged});
    }
    unmeasured_ = std::move(outermost);
    if (unmeasured_.empty()) return;

    measurer_.supersede();
    remeasuring_ = true;
    // The list is copied for the worker, since applyRemeasure shortens unmeasured_ while the job
    // runs.
    measurer_.run([this, items = unmeasured_, home = home_, top = root_->path](const SerialWorker::Job& job) {
        const DiskScanner scanner(home);
        for (const Unmeasured& item : items) {
            if (job.stopRequested()) break;  // a cancelled walk skips what is left
            // Tried one folder at a time, so a failure doesn't cost the others their turn.
            try {
                DiskScanner::Remeasured again{.path = item.path, .node = {}};
                if (item.changed) {
                    // The folder walked may differ from the one asked for, so its path comes back
                    // with the node and both go to applyRemeasure.
                    again = scanner.rescanWithin(item.path, top, job.stop());
                } else if (std::optional<SizeNode> node = scanner.rescan(item.path, job.stop())) {
                    again.node = std::move(*node);
                } else {
                    continue;  // hard links shared with other places: keep the pruned size
                }
                auto fresh = std::make_shared<DiskScanner::Remeasured>(std::move(again));
                job.post([this, path = item.path, fresh] { applyRemeasure(path, fresh->path, fresh->node); });
            } catch (...) {
                // Gone or unreadable: the pruned size stays.
            }
        }
        // Posted after the results. Folders that failed are still listed and are dropped here, and
        // the tree is saved once for the whole batch.
        job.post([this] {
            remeasuring_ = false;
            unmeasured_.clear();
            // Its walk failed, or it was no longer in the tree.
            removal().noticeMeasured(false);
            persist();
        });
    });
}

// item is the folder that was asked for, walked the one the new node describes. item is taken off
// the waiting list even when there is no tree, so a later re-measure won't repeat it.
void SpaceMapModel::applyRemeasure(const std::string& item, const std::string& walked, const SizeNode& node)
{
    std::erase_if(unmeasured_, [&item](const Unmeasured& u) { return u.path == item; });
    if (!root_) return;
    root_ = root_->replacing(walked, node);
    emit rootChanged();
    // The removal model must get the new tree before anything below looks at its notice.
    removal().treeChanged(&*root_);
    landOnSurvivors();
    recompute();
    const auto& notice = removal().notice();
    // A result settles the notice when it covers the noticed item itself or a folder above it;
    // other folders leave it pending.
    if (notice && notice->measure == RemovalModel::Notice::Measure::pending &&
        (notice->path == item || PathParts::below(notice->path, item))) {
        revealNoticed();
        removal().noticeMeasured(true);
    }
}

void SpaceMapModel::noticeChanged()
{
    const auto& notice = removal().notice();
    // A pending notice brings its item into view. One that was dropped or already measured leaves
    // the inspected item alone.
    if (notice && notice->measure == RemovalModel::Notice::Measure::pending) revealNoticed();
}

void SpaceMapModel::revealNoticed()
{
    const auto& notice = removal().notice();
    if (!notice || !root_) return;
    // Set directly, because setInspectedPath would drop the very notice being shown. An item that
    // is gone gives way to its nearest folder still in the tree.
    inspectedPath_ = root_->node(notice->path) ? notice->path : survivor(notice->path, *root_);
    refreshInspected();
    emit inspectedRevealed();
}

}  // namespace lumetry

#include "moc_SpaceMapModel.cpp"
