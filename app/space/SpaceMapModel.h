#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "app/space/RemovalModel.h"
#include "app/space/ScanSaver.h"
#include "core/base/Date.h"
#include "core/storage/RebuildPlan.h"
#include "core/storage/SizeNode.h"
#include "core/storage/SunburstArc.h"
#include "probe/SerialWorker.h"
#include "probe/disk/FullDiskAccess.h"
#include "probe/disk/ScanCache.h"
#include "probe/disk/ScanProgress.h"
#include "probe/disk/ScanRoot.h"

namespace lumetry {

class ShellState;

// What the space map reads of the system; tests hand in their own.
struct SpaceMapServices {
    std::function<FullDiskAccess::State(const std::string& home)> access;
    std::function<Date()> now;
    ScanRoot::WholeDisk wholeDisk = ScanRoot::linuxWholeDisk;
    // Paths never removed besides the rules' own; empty means this program and its data folders.
    std::vector<std::string> extras;
    RemovalModel::CleanLogger logClean;
};

// The one model behind the disk-space screen: where a scan starts, the saved
// scan shown at once, the scan itself on a worker thread with progress and
// cancellation, and, over the tree shown, the focused folder, the inspected
// item, the rings, the biggest files and the rebuild plans. After a move to
// the Trash it prunes the tree, lands on what survived, saves, and measures
// the affected folders again in the background, the Trash's too when it lies
// in the tree. Main thread only.
class SpaceMapModel : public QObject {
    Q_OBJECT
public:
    struct State {
        enum class Kind { failed, idle, scanning, ready };
        Kind kind = Kind::idle;
        std::string failure;  // the failed scan's message

        static State idle() { return {}; }
        static State scanning() { return {Kind::scanning, {}}; }
        static State ready() { return {Kind::ready, {}}; }
        static State failed(std::string text) { return {Kind::failed, std::move(text)}; }
        bool operator==(const State&) const = default;
    };

    using Services = SpaceMapServices;

    static constexpr int rings = 5;
    static constexpr double smallestArcDegrees = 1.0;
    static constexpr int biggestFileCount = 10;

    // A live model; it reads nothing until appear().
    SpaceMapModel(std::string home, ScanCache cache, bool logsCleans, Services services = {},
                  QObject* parent = nullptr);
    // A sample model over a given tree: ready at once; never scans, saves or measures.
    SpaceMapModel(SizeNode fixture, Date scannedAt, std::string home, std::optional<std::string> inspecting,
                  QObject* parent = nullptr);
    ~SpaceMapModel() override;

    const State& state() const { return state_; }
    const std::optional<SizeNode>& root() const { return root_; }
    const std::optional<Date>& scannedAt() const { return scannedAt_; }
    FullDiskAccess::State access() const { return access_; }
    const std::optional<ScanProgress>& progress() const { return progress_; }
    const std::optional<std::string>& focusPath() const { return focusPath_; }
    const std::vector<SunburstArc>& arcs() const { return arcs_; }
    const std::optional<std::string>& inspectedPath() const { return inspectedPath_; }
    const std::vector<SizeNode>& biggestFiles() const { return biggestFiles_; }
    const RebuildPlan& rebuild() const { return rebuild_; }
    const RebuildPlan& focusRebuild() const { return focusRebuild_; }
    const std::optional<SunburstArc>& hovered() const { return hovered_; }
    const std::optional<QPointF>& captureHoverPoint() const { return captureHoverPoint_; }
    const std::string& home() const { return home_; }
    const ScanCache& cache() const { return cache_; }
    bool isFixture() const { return isFixture_; }
    bool scanRunning() const { return scanRunning_; }
    Date now() const { return services_.now(); }
    // The moment the views measure "Last used" at: read when the inspected
    // item is worked out, so every view says the same of an item at once.
    Date shownAt() const { return shownAt_; }
    // "Last used …" for an item, as the list and the details say it.
    std::string lastUsedLine(const SizeNode& node) const;
    // Test seam: the clock, the wall clock's by default.
    void setClock(std::function<Date()> now) { services_.now = std::move(now); }

    void setInspectedPath(std::optional<std::string> path);
    void setHovered(std::optional<SunburstArc> arc);
    void setCaptureHoverPoint(std::optional<QPointF> point) { captureHoverPoint_ = point; }

    // Pointers into the tree shown; valid until the tree changes.
    const SizeNode* focus() const;
    const SizeNode* inspected() const;
    std::vector<const SizeNode*> breadcrumb() const;

    void appear();
    void rescan();
    // The header's "Cancel": stops the running scan at its next folder.
    void cancelScan();

    // Focuses a folder that opens, else makes the item the inspected one.
    void open(const std::string& path);
    // A folder that can be read and holds something, kept or small, opens.
    static bool opens(const SizeNode& node);
    void zoom(const std::string& path);
    void zoomOut();
    void toggleSelection(const SunburstArc& arc);
    void refreshInspected();
    // `trashes` are the Trash folders a move put the items in, as the move
    // names them: one inside the tree still holds them, and is measured again.
    void afterRemoval(const std::vector<std::string>& paths, const std::vector<std::string>& trashes = {});
    // Measures again the items at `paths`, found changed since the tree
    // showed them, so the tree shows what is there now: each one's folder,
    // counted as the scan counts it (DiskScanner::rescanWithin).
    void measureAgain(const std::vector<std::string>& paths);
    // What another section removes from disk (the quick clean) leaves the map
    // as a removal from the delete list does, also from a saved scan loaded later.
    void followRemovals(ShellState* shell);

    RemovalModel& removal();

    // The folders measured again after `removed` left a tree at `treePath`:
    // their parents strictly inside the tree, only the outermost, by path.
    static std::vector<std::string> foldersToMeasure(const std::vector<std::string>& removed,
                                                     std::string_view treePath);
    // The same with the Trash folders `trashes` (spelled as the tree spells
    // its paths) that took what was moved: for each inside the tree, the
    // nearest folder the tree holds at or above it, the tree itself when it
    // holds none nearer.
    static std::vector<std::string> foldersToMeasure(const std::vector<std::string>& removed,
                                                     const std::vector<std::string>& trashes, const SizeNode& tree);

    // The path to show after `vanished` left the tree: the nearest folder
    // above it that the tree holds, else the tree's own path.
    static std::string survivor(std::string_view vanished, const SizeNode& tree);

    // Waits for the saved-scan writes handed out so far (tests, the flow test).
    void waitForSaves() { saver_.waitIdle(); }
    // Whether a re-measure after a removal is still under way.
    bool remeasuring() const { return remeasuring_; }
    // Waits until the scan and the re-measure have ended; what they hand back
    // is still queued on this thread (tests).
    void waitForWorkers();

signals:
    void stateChanged();
    void rootChanged();  // the tree or its scan date
    void accessChanged();
    void progressChanged();
    void focusChanged();      // the focused folder, its rings and its rebuild plan
    void inspectedChanged();  // the inspected item, its biggest files and its rebuild plan
    void hoveredChanged();
    // The model made the inspected item current itself (the row that took
    // the place of one the user acted on): the views bring it into view.
    void inspectedRevealed();

private:
    void adopt(SizeNode tree, Date scannedAt);
    void finishScan(SizeNode tree, const std::string& rootPath, FullDiskAccess::State access);
    void finishCancelled();
    void persist();
    void recompute();
    void setState(State state);
    void setProgress(std::optional<ScanProgress> progress);
    // Measures `items` again in the background, with those asked for before
    // that aren't measured yet: a newer request replaces the walk under way.
    // Items found changed (`changed`) are measured as the scan counts them,
    // with the folder above where they share hard links with places outside;
    // after a removal such a folder keeps its pruned size.
    void remeasure(std::vector<std::string> items, bool changed);
    // What the tree no longer holds is neither focused nor inspected: the
    // nearest folder above it that the tree holds is.
    void landOnSurvivors();
    // `walked` measured again for `item`: the item, or a folder above it.
    void applyRemeasure(const std::string& item, const std::string& walked, const SizeNode& node);
    // A new notice of the delete list: its item becomes the current one.
    void noticeChanged();
    // What the notice's item is shown as now becomes the current item: the
    // item, or the folder that holds it when it has no row of its own.
    void revealNoticed();

    std::string home_;
    ScanCache cache_;
    bool isFixture_ = false;
    bool logsCleans_ = true;
    Services services_;
    State state_;
    std::optional<SizeNode> root_;
    std::optional<Date> scannedAt_;
    FullDiskAccess::State access_ = FullDiskAccess::State::unknown;
    std::optional<ScanProgress> progress_;
    std::optional<std::string> focusPath_;
    std::vector<SunburstArc> arcs_;
    std::optional<std::string> inspectedPath_;
    Date shownAt_{};
    std::vector<SizeNode> biggestFiles_;
    RebuildPlan rebuild_;
    RebuildPlan focusRebuild_;
    std::optional<SunburstArc> hovered_;
    std::optional<QPointF> captureHoverPoint_;
    std::optional<std::string> scanRootPath_;
    std::unordered_set<std::string> movedDuringScan_;
    RemovalModel* removal_ = nullptr;
    QPointer<ShellState> shell_;
    bool activationHooked_ = false;
    bool scanRunning_ = false;
    bool remeasuring_ = false;
    // What the re-measure under way is yet to bring back, and whether each
    // holds an item found changed.
    struct Unmeasured {
        std::string path;
        bool changed = false;
        bool operator==(const Unmeasured&) const = default;
    };
    std::vector<Unmeasured> unmeasured_;
    ScanSaver saver_;
    // Each new scan or re-measure supersedes the one before: its answers are
    // dropped. Last, so they stop before anything else goes.
    SerialWorker scanner_;
    SerialWorker measurer_;
};

}  // namespace lumetry
