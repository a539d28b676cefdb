#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/storage/CleanAction.h"
#include "core/storage/CleanPlan.h"
#include "core/storage/PathProfile.h"
#include "core/storage/RunningSet.h"
#include "probe/SerialWorker.h"
#include "probe/disk/TrashItem.h"
#include "probe/disk/TrashResult.h"

namespace lumetry {

class HistoryFeed;
class ShellState;

// The quick clean: plans the fixed catalogue of caches in the background,
// leaving alone what running programs use, keeps the user's ticks and folds,
// and after the confirmation runs the ticked items in batches (deletions for
// good before moves to the Trash) into one summary. Nothing is removed
// before the user confirms. Main thread only.
class CleanerModel : public QObject {
    Q_OBJECT
public:
    struct Summary {
        std::uint64_t freed = 0;            // what the deletions gave back
        std::uint64_t trashed = 0;          // what emptying the Trash would give back beyond that
        int cleaned = 0;                    // deleted, moved or found already gone
        std::vector<std::string> problems;  // one sentence per item refused or failed

        bool operator==(const Summary&) const = default;
    };
    struct Phase {
        enum class Kind { idle, scanning, ready, cleaning, done };
        Kind kind = Kind::idle;
        Summary summary;  // done only

        bool operator==(const Phase&) const = default;
    };

    // What runs now; called on a worker thread.
    using RunningReader = std::function<RunningSet()>;
    // Removes one batch, one result per item in order; called on a worker thread.
    using TrashRunner = std::function<std::vector<TrashResult>(const std::vector<TrashItem>&, CleanAction)>;
    // Writes "quick clean" to the history's clean-up log; absent when history isn't kept.
    using CleanLogger = std::function<void(std::uint64_t bytesDeleted, std::uint64_t bytesTrashed, std::int64_t items)>;
    using AppNameLookup = std::function<std::optional<std::string>(const std::string&)>;
    // Told which paths left the disk: the deleted and moved ones, then the ones already gone.
    using RemovedHandler = std::function<void(const std::vector<std::string>&)>;

    // The window's logger: "quick clean" in the history's clean-up log.
    static CleanLogger historyLogger(HistoryFeed* feed);
    // The window's report of what a clean removed, which its disk map follows.
    static RemovedHandler removalsTo(ShellState* shell);

    // A model that plans `home` when asked to.
    explicit CleanerModel(std::string home, QObject* parent = nullptr);
    // A sample model: the given plan, ready and fully ticked; it never scans,
    // removes or logs.
    CleanerModel(std::string home, CleanPlan fixturePlan, QObject* parent = nullptr);
    ~CleanerModel() override;

    // Test and wiring seams; the defaults read this machine's processes, use
    // the real trasher and desktop app names, plan this system's catalogue,
    // log nothing and tell no one what went.
    void setRunningReader(RunningReader reader) { running_ = std::move(reader); }
    void setTrashRunner(TrashRunner runner) { runner_ = std::move(runner); }
    void setCleanLogger(CleanLogger logger) { logger_ = std::move(logger); }
    void setRemovedHandler(RemovedHandler handler) { removed_ = std::move(handler); }
    void setAppNameLookup(AppNameLookup lookup) { appName_ = std::move(lookup); }
    void setProfile(PathProfile profile) { profile_ = profile; }

    const Phase& phase() const { return phase_; }
    const std::optional<CleanPlan>& plan() const { return plan_; }
    const CleanTicks& ticked() const { return ticked_; }
    const std::set<std::string>& collapsed() const { return collapsed_; }
    const std::set<std::string>& showingAll() const { return showingAll_; }
    bool confirming() const { return confirming_; }
    const std::string& home() const { return home_; }
    bool isFixture() const { return isFixture_; }
    // Zero without a plan.
    CleanTotals totals() const;

    // An installed app's name for an item named after its id (three or more
    // dot-separated parts), else the name itself.
    std::string displayName(const std::string& name) const;
    // Why a group's figure is more than its rows add up to: "Includes 4 MB
    // in files these items share, …", for its ticked items when only some
    // are. Empty when the rows add up to it.
    std::string sharedText(const CleanGroupPlan& group) const;
    // Of a row whose every file also has a name outside it: that alone it
    // gives back next to nothing, and which items hold the other names.
    // Empty for any other row.
    std::string linkedText(const CleanItem& item) const;

    // Plans afresh in the background; not while planning or cleaning, never for a sample.
    void scan();
    // Ticks, only while a plan is ready.
    void toggle(const std::string& itemID);
    void toggleGroup(const CleanGroupPlan& group);
    // Folds, in every phase.
    void toggleCollapsed(const std::string& groupID);
    void toggleShowingAll(const std::string& groupID);
    // "Clean up": opens the confirmation when a plan is ready with something ticked.
    void askToConfirm();
    void setConfirming(bool confirming);
    // Runs the ticked items; only from `ready` with something ticked.
    void clean();
    // "Done" after a clean: forgets the plan and plans afresh.
    void startOver();
    // Starts again as a new model would, for a window opened anew: plan, ticks
    // and folds are forgotten and the catalogue is planned afresh. Not while
    // planning or cleaning, never for a sample.
    void renew();

signals:
    void phaseChanged();
    void planChanged();
    void tickedChanged();
    void collapsedChanged();
    void showingAllChanged();
    void confirmingChanged();

private:
    void adopt(CleanPlan plan);
    void finish(const std::vector<TrashResult>& results);
    void setPhase(Phase phase);

    std::string home_;
    bool isFixture_ = false;
    PathProfile profile_ = currentPathProfile;
    // What the planner and the trasher both keep out of a clean.
    std::vector<std::string> extras_;
    // Deletes that stopped for a reason no check saw, for the plans after.
    std::vector<StoppedRemoval> stopped_;
    Phase phase_;
    std::optional<CleanPlan> plan_;
    CleanTicks ticked_;
    std::set<std::string> collapsed_;
    std::set<std::string> showingAll_;
    bool confirming_ = false;
    RunningReader running_;
    TrashRunner runner_;
    CleanLogger logger_;
    RemovedHandler removed_;
    AppNameLookup appName_;
    // Planning and cleaning, one at a time. Last, so it goes first.
    SerialWorker worker_;
};

}  // namespace lumetry
