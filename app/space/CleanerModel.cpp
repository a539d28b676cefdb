/*
 * Runs the quick clean from scan to result. scan() plans on the worker and adopt() takes the plan
 * with everything ticked; the toggles then change the ticks, askToConfirm() raises the
 * confirmation, clean() hands the ticked items to the worker and finish() sums up what became of
 * them. The phase gates these steps: ticking and cleaning need a ready plan, and no scan starts
 * during another scan or a clean. Worker jobs get copies of the members they need, and their
 * results are handed back through postTo(this). A sample model goes through the same phases but
 * removes and reports nothing.
 */
#include "app/space/CleanerModel.h"

#include <QMetaObject>
#include <QPointer>
#include <QString>

#include <map>

#include "app/kit/PostTo.h"
#include "app/live/AppNames.h"
#include "app/section/HistoryFeed.h"
#include "app/section/ShellState.h"
#include "app/space/RemovalModel.h"
#include "app/space/SpaceText.h"
#include "core/base/PathParts.h"
#include "core/base/PrintableText.h"
#include "core/base/Saturating.h"
#include "core/storage/FreedBytes.h"
#include "probe/SystemReader.h"
#include "probe/WallClock.h"
#include "probe/disk/CleanerScanner.h"
#include "probe/disk/RunningSetReader.h"
#include "probe/disk/Trasher.h"

namespace lumetry {

// The QPointer turns null when the feed is deleted, so a logger that outlives its feed, or was
// given none, does nothing.
CleanerModel::CleanLogger CleanerModel::historyLogger(HistoryFeed* feed)
{
    return [feed = QPointer<HistoryFeed>(feed)](std::uint64_t bytesDeleted, std::uint64_t bytesTrashed,
                                                std::int64_t items) {
        if (feed) feed->logClean("quick clean", bytesDeleted, bytesTrashed, items);
    };
}

// Guards the shell in the same way: once it is gone, removed paths are dropped.
CleanerModel::RemovedHandler CleanerModel::removalsTo(ShellState* shell)
{
    return [shell = QPointer<ShellState>(shell)](const std::vector<std::string>& paths) {
        if (shell) shell->addRemovedPaths(paths);
    };
}

// The readers and the remover are stored as callables, which lets the sample constructor switch
// them off. extras_ is computed from home_, so home_ has to be initialised first.
CleanerModel::CleanerModel(std::string home, QObject* parent)
    : QObject(parent),
      home_(std::move(home)),
      extras_(RemovalModel::protectedExtras(home_)),
      worker_("lumetry-cleaner", postTo(this), SerialWorker::AtExit::finish)
{
    // Reads the processes anew on each call. Both scan() and clean() call it inside their worker
    // job, so the reading doesn't hold up the interface.
    running_ = [] {
        SystemReader reader;
        return RunningSetReader::read(reader.read().processes);
    };
    // The trasher gets its own copies: nothing is shared with the worker.
    runner_ = [home = home_, extras = extras_](const std::vector<TrashItem>& items, CleanAction action) {
        return Trasher(home, extras).perform(items, action);
    };
    appName_ = [](const std::string& id) -> std::optional<std::string> {
        if (auto name = AppNames::name(QString::fromStdString(id))) return name->toStdString();
        return std::nullopt;
    };
}

// Delegates for the common set-up, then clears the callables that would read processes or remove
// files. The model is ready from the start, with no scan.
CleanerModel::CleanerModel(std::string home, CleanPlan fixturePlan, QObject* parent)
    : CleanerModel(std::move(home), parent)
{
    isFixture_ = true;
    running_ = nullptr;
    runner_ = nullptr;
    // The ids must be taken before the next line moves the plan away.
    ticked_ = fixturePlan.allItemIDs();
    plan_ = std::move(fixturePlan);
    phase_ = {.kind = Phase::Kind::ready};
}

// Planning and cleaning can't be stopped, and a confirmed clean still runs:
// the worker finishes what was handed in, so the work never outlives its
// model, and drops what it hands back.
CleanerModel::~CleanerModel() = default;

CleanTotals CleanerModel::totals() const { return plan_ ? plan_->totals(ticked_) : CleanTotals{}; }

// Only names that look like an app id are looked up; an id without a known app is shown as it
// stands.
std::string CleanerModel::displayName(const std::string& name) const
{
    if (appName_ && SpaceText::looksLikeAppID(name)) {
        if (auto app = appName_(name)) return *app;
    }
    return name;
}

// With part of the group ticked, only what the ticked items share is counted; with all or none
// ticked, the whole group is. Nothing shared gives an empty text.
std::string CleanerModel::sharedText(const CleanGroupPlan& group) const
{
    const bool some = group.tickState(ticked_) == CleanTickState::some;
    const std::uint64_t shared = some ? group.sharedBytes(ticked_) : group.sharedBytes();
    if (shared == 0) return {};
    return "Includes " + SpaceText::amount(shared) + " in files " + (some ? "the ticked items" : "these items") +
           " share, which no item's own size counts.";
}

std::string CleanerModel::linkedText(const CleanItem& item) const
{
    if (!item.allLinked) return {};
    // A file has no folders to give back.
    std::string text = item.bytes == 0 ? "It has other names too, so removing it alone gives nothing back."
                                       : "Every file in it has other names too, so removing it alone gives back "
                                         "only its folders.";
    const std::vector<const CleanItem*> others = plan_ ? plan_->sharers(item) : std::vector<const CleanItem*>{};
    if (others.empty()) return text;
    std::string names;
    // Names at most three sharers. Two read "A and B", three "A, B and C"; with four, the last
    // comma stays and the line after the loop completes "A, B, C and 1 more".
    for (std::size_t i = 0; i < others.size() && i < 3; ++i) {
        if (i > 0) names += i + 1 == std::min<std::size_t>(others.size(), 3) && others.size() <= 3 ? " and " : ", ";
        names += displayName(others[i]->name);
    }
    if (others.size() > 3) names += " and " + std::to_string(others.size() - 3) + " more";
    return text + " What it shares with " + names + " comes back once " +
           (others.size() == 1 ? "that goes" : "those go") + " too.";
}

void CleanerModel::scan()
{
    if (isFixture_ || phase_.kind == Phase::Kind::scanning || phase_.kind == Phase::Kind::cleaning) return;
    // Set before the job is queued, so a second call returns at the check above instead of
    // planning twice.
    setPhase({.kind = Phase::Kind::scanning});
    worker_.run(
        [running = running_, home = home_, profile = profile_, extras = extras_,
         stopped = stopped_](const SerialWorker::Job&) {
            // The running set is read just before planning, so the plan reflects what is open now.
            // Without a reader it is empty.
            const RunningSet now = running ? running() : RunningSet{};
            return CleanerScanner{home, profile, extras, stopped}.plan(now, WallClock::now());
        },
        [this](CleanPlan plan) { adopt(std::move(plan)); });
}

// Ticks and plan are both in place before the first signal, so no listener sees new ticks against
// an old plan. The phase turns ready last, which is when ticking opens up.
void CleanerModel::adopt(CleanPlan plan)
{
    ticked_ = plan.allItemIDs();
    plan_ = std::move(plan);
    emit planChanged();
    emit tickedChanged();
    setPhase({.kind = Phase::Kind::ready});
}

void CleanerModel::toggle(const std::string& itemID)
{
    // Ticks are frozen outside the ready phase, so they can't drift from the batches a running
    // clean was given.
    if (phase_.kind != Phase::Kind::ready) return;
    // erase() returns how many ids it removed: 0 means the item wasn't ticked, so it is ticked
    // now.
    if (!ticked_.erase(itemID)) ticked_.insert(itemID);
    emit tickedChanged();
}

void CleanerModel::toggleGroup(const CleanGroupPlan& group)
{
    if (phase_.kind != Phase::Kind::ready) return;
    // Decided once, before the loop changes the ticks. A group with 2 of 5 ticked becomes fully
    // ticked; the next call clears all 5.
    const bool all = group.tickState(ticked_) == CleanTickState::all;
    for (const CleanItem& item : group.items) {
        if (all)
            ticked_.erase(item.id());
        else
            ticked_.insert(item.id());
    }
    emit tickedChanged();
}

// Folding only affects the view, so unlike ticking it works in any phase.
void CleanerModel::toggleCollapsed(const std::string& groupID)
{
    if (!collapsed_.erase(groupID)) collapsed_.insert(groupID);
    emit collapsedChanged();
}

void CleanerModel::toggleShowingAll(const std::string& groupID)
{
    if (!showingAll_.erase(groupID)) showingAll_.insert(groupID);
    emit showingAllChanged();
}

void CleanerModel::askToConfirm()
{
    // With nothing ticked there is nothing to confirm, so the request is ignored.
    if (phase_.kind != Phase::Kind::ready || totals().items < 1) return;
    setConfirming(true);
}

void CleanerModel::setConfirming(bool confirming)
{
    // The early return also ends the exchange with the dialog, which calls back here while it
    // closes.
    if (confirming_ == confirming) return;
    confirming_ = confirming;
    emit confirmingChanged();
}

void CleanerModel::clean()
{
    if (phase_.kind != Phase::Kind::ready || !plan_) return;
    std::vector<CleanBatch> batches = plan_->batches(ticked_);
    // Nothing to remove leaves both the confirmation and the phase as they were.
    if (batches.empty()) return;
    setConfirming(false);
    setPhase({.kind = Phase::Kind::cleaning});
    if (isFixture_) {
        // A sample removes nothing: every ticked item simply counts as gone.
        std::vector<TrashResult> results;
        for (const CleanBatch& batch : batches)
            for (const CleanItem& item : batch.items)
                results.push_back({item.path, item.bytes, TrashResult::Outcome::alreadyGone()});
        // Queued, so finish() runs after this call has returned and listeners see the cleaning
        // phase first, as they do with the worker. If the model is destroyed before then, Qt drops
        // the call.
        QMetaObject::invokeMethod(
            this, [this, results = std::move(results)] { finish(results); }, Qt::QueuedConnection);
        return;
    }
    worker_.run(
        [batches = std::move(batches), running = running_, runner = runner_, home = home_,
         profile = profile_](const SerialWorker::Job&) {
            // The plan may be old: whatever started using an item since then keeps it.
            const RunningSet now = running ? running() : RunningSet{};
            const CleanerScanner scanner{home, profile};
            std::vector<TrashResult> results;
            for (const CleanBatch& batch : batches) {
                std::vector<TrashItem> going;
                // Runs parallel to batch.items: a result where the item is held back, empty where
                // it went to the runner.
                std::vector<std::optional<TrashResult>> held;
                for (const CleanItem& item : batch.items) {
                    if (auto reason = scanner.heldBack(item, now)) {
                        held.push_back(TrashResult{item.path, item.bytes, TrashResult::Outcome::refused(*reason)});
                    } else {
                        held.push_back(std::nullopt);
                        going.push_back({.path = item.path, .bytes = item.bytes, .seen = item.seen});
                    }
                }
                // One call per batch, since a batch has a single action. An empty list never
                // reaches the runner.
                std::vector<TrashResult> done =
                    going.empty() || !runner ? std::vector<TrashResult>{} : runner(going, batch.action);
                // Merges both lists back into the batch's order. With A, B, C and B held back, the
                // runner answers for A and C, and the results read A, B, C. If it answers only for
                // C, A doesn't match and counts as failed, while C is still found. This relies on
                // the runner keeping the order it was given.
                std::size_t next = 0;
                for (std::size_t i = 0; i < batch.items.size(); ++i) {
                    if (held[i]) {
                        results.push_back(std::move(*held[i]));
                    } else if (next < done.size() && done[next].path == batch.items[i].path) {
                        results.push_back(std::move(done[next++]));
                    } else {
                        // A runner that answered for fewer items: this one is still in place.
                        results.push_back(TrashResult{batch.items[i].path, batch.items[i].bytes,
                                                      TrashResult::Outcome::failed("It wasn't removed")});
                    }
                }
            }
            return results;
        },
        [this](std::vector<TrashResult> results) { finish(results); });
}

// Turns the results into the summary, then tells the logger and the removal handler. Measured
// bytes and planned bytes are kept in separate sums, so no result is counted both ways.
void CleanerModel::finish(const std::vector<TrashResult>& results)
{
    using Kind = TrashResult::Outcome::Kind;
    // The linked files of each planned item, for what the removals gave back together.
    std::map<std::string, const std::vector<LinkedFile>*> linkedOf;
    if (plan_) {
        for (const CleanGroupPlan& group : plan_->groups)
            for (const CleanItem& item : group.items) linkedOf.emplace(item.path, &item.linked);
    }
    const auto add = [&linkedOf](FreedBytes& freed, const TrashResult& result) {
        // A path the plan doesn't hold counts with no linked files.
        const auto found = linkedOf.find(result.path);
        freed.add(result.bytes, found == linkedOf.end() ? std::vector<LinkedFile>{} : *found->second);
    };
    // What went is what the removals saw go: a file linked elsewhere since
    // the plan kept its space. A removal that says nothing of it is taken at
    // the plan's word: what went for good, and that with what went to the
    // Trash, which holds what emptying it would give back beyond the deletions.
    std::uint64_t deletedAtAct = 0;
    FreedBytes trashedAtAct, deleted, removedAll;
    Summary summary;
    std::vector<std::string> removed, gone;
    for (const TrashResult& result : results) {
        const std::string name = PrintableText::printable(PathParts::fileName(result.path));
        if (result.stopped) {
            // A newer stop replaces the older record of the same item. scan() hands these records
            // to the scanner.
            std::erase_if(stopped_, [&](const StoppedRemoval& s) { return s.item == result.stopped->item; });
            stopped_.push_back(*result.stopped);
        }
        // A delete that stopped part way still freed what it took.
        if (result.measured && result.outcome.kind != Kind::moved)
            deletedAtAct = saturatingAdd(deletedAtAct, result.measured->bytes);
        switch (result.outcome.kind) {
            case Kind::moved:
                if (result.measured)
                    trashedAtAct.add(result.measured->bytes, result.measured->linked);
                else
                    add(removedAll, result);
                ++summary.cleaned;
                removed.push_back(result.path);
                break;
            case Kind::deleted:
                if (!result.measured) {
                    add(deleted, result);
                    add(removedAll, result);
                }
                ++summary.cleaned;
                removed.push_back(result.path);
                break;
            // Counts as cleaned but adds no bytes, since this clean didn't free them. A sample
            // clean therefore ends with every ticked item cleaned and 0 bytes freed.
            case Kind::alreadyGone:
                ++summary.cleaned;
                gone.push_back(result.path);
                break;
            case Kind::refused: summary.problems.push_back(name + " was left alone. " + result.outcome.text); break;
            case Kind::failed:
                // A delete that stopped part-way says what it took before it stopped.
                if (result.measured && result.measured->bytes > 0) {
                    summary.problems.push_back(name + " was cleaned in part, " +
                                               SpaceText::amount(result.measured->bytes) + " freed. " +
                                               result.outcome.text);
                } else {
                    summary.problems.push_back(name + " wasn't cleaned. " + result.outcome.text);
                }
                break;
        }
    }
    // Measured and planned deletions add up: with no shared files, 2 GB measured and 1 GB taken
    // from the plan give 3 GB. The sum stops at the largest value instead of wrapping round.
    summary.freed = saturatingAdd(deletedAtAct, deleted.bytes());
    summary.trashed = saturatingAdd(trashedAtAct.bytes(), removedAll.bytesBeyond(deleted));
    // Copied out because the summary is moved into the phase below, while the logger still needs
    // the numbers.
    const int cleaned = summary.cleaned;
    const std::uint64_t freed = summary.freed, trashed = summary.trashed;
    setPhase({.kind = Phase::Kind::done, .summary = std::move(summary)});
    // The sample shows its result like any other clean, but neither the history nor the removal
    // handler hears of it.
    if (isFixture_) return;
    if (cleaned >= 1 && logger_) logger_(freed, trashed, cleaned);
    // Items found already gone are reported too, as their paths no longer exist either.
    removed.insert(removed.end(), gone.begin(), gone.end());
    if (!removed.empty() && removed_) removed_(removed);
}

// Leaves the result page for a new scan. The old ticks remain until adopt() replaces them, but
// without a plan totals() is zero.
void CleanerModel::startOver()
{
    if (phase_.kind != Phase::Kind::done) return;
    setPhase({});
    plan_.reset();
    emit planChanged();
    scan();
}

// Forgets everything tied to the old plan, folding included, and scans again. It is refused while
// a job runs, because that job's result would otherwise land on the cleared state.
void CleanerModel::renew()
{
    if (isFixture_ || phase_.kind == Phase::Kind::scanning || phase_.kind == Phase::Kind::cleaning) return;
    setConfirming(false);
    plan_.reset();
    ticked_.clear();
    collapsed_.clear();
    showingAll_.clear();
    emit planChanged();
    emit tickedChanged();
    emit collapsedChanged();
    emit showingAllChanged();
    // scan() sets its own phase next, so listeners see the reset first and then the scanning.
    setPhase({});
    scan();
}

// Stores the phase before the signal, so a listener that asks the model gets the new one.
void CleanerModel::setPhase(Phase phase)
{
    phase_ = std::move(phase);
    emit phaseChanged();
}

}  // namespace lumetry

#include "moc_CleanerModel.cpp"
