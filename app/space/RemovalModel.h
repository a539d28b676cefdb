#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/storage/RemovalRefusal.h"
#include "core/storage/RemovalRules.h"
#include "core/storage/RemovalSelection.h"
#include "core/storage/SeenItem.h"
#include "core/storage/SizeNode.h"
#include "probe/SerialWorker.h"
#include "probe/disk/ProtectedPlaces.h"
#include "probe/disk/TrashItem.h"
#include "probe/disk/TrashResult.h"

namespace lumetry {

class HistoryFeed;

// The delete list of the space map: what the user picked (each item checked
// on the disk as the move would check it, off the main thread), the one
// confirmation, the move of the whole list to the Trash off the main thread,
// and the results until they are dismissed. Nothing on the map leaves the
// disk except through it. Main thread only.
class RemovalModel : public QObject {
    Q_OBJECT
public:
    struct Phase {
        enum class Kind { idle, running, done };
        Kind kind = Kind::idle;
        std::vector<TrashResult> results;  // one per listed item, in list order (done only)

        bool operator==(const Phase&) const = default;
    };

    // Told which paths left the disk: the moved ones, then the ones already
    // gone; phase() holds the move's results by then.
    using MovedHandler = std::function<void(const std::vector<std::string>&)>;
    // Writes "disk cleanup" to the history's clean-up log; absent when history isn't available.
    using CleanLogger = std::function<void(std::uint64_t bytesTrashed, std::int64_t items)>;
    // Runs the trasher over the items; called on a worker thread.
    using TrashRunner = std::function<std::vector<TrashResult>(const std::vector<TrashItem>&)>;
    // The move's own check of one item (with `seen`, that it is still what the
    // scan measured): its refusal, or nothing when the move would go ahead.
    // Called on a worker thread; `stop` asks it to end early.
    using CheckRunner = std::function<std::optional<std::string>(
        const std::string& path, const std::optional<SeenItem>& seen, std::stop_token stop)>;
    using AppNameLookup = std::function<std::optional<std::string>(const std::string&)>;

    RemovalModel(std::string home, std::vector<std::string> extras, bool logsCleans, MovedHandler onMoved,
                 QObject* parent = nullptr);
    ~RemovalModel() override;

    // Test and wiring seams; the defaults are the real trasher and its check,
    // desktop app names and no log.
    void setTrashRunner(TrashRunner runner) { runner_ = std::move(runner); }
    void setCheckRunner(CheckRunner checker) { checker_ = std::move(checker); }
    void setCleanLogger(CleanLogger logger) { logger_ = std::move(logger); }
    void setAppNameLookup(AppNameLookup lookup) { appName_ = std::move(lookup); }

    const RemovalSelection& selection() const { return selection_; }
    const Phase& phase() const { return phase_; }
    bool confirming() const { return confirming_; }
    const std::string& home() const { return home_; }
    const std::vector<std::string>& extras() const { return extras_; }

    // The sheet's "Cancel" and the tray's "Delete" button.
    void setConfirming(bool confirming);
    // The tray's own edits of the list ("Clear list", a row's remove button).
    void clearList();
    void removeItem(const std::string& path);

    std::optional<RemovalRefusal> refusal(const SizeNode& node);
    const std::vector<std::string>& cautions(const SizeNode& node);
    bool isSelected(const std::string& path) const;

    void toggle(const SizeNode& node);
    // Lists the node without ever taking it off (the rebuild section's "Add all").
    void add(const SizeNode& node);
    void deleteNow(const SizeNode& node);
    void moveToTrash();
    void treeChanged(const SizeNode* tree);
    void dismissResults();

    // A move to the Trash is under way.
    bool isRunning() const { return phase_.kind == Phase::Kind::running; }

    // Whether a removal's answer says the item is no longer what the map
    // showed, whether its check or its act found it: the row is out of date.
    static bool foundChanged(std::string_view reason);
    static bool foundChanged(const TrashResult& result);

    // Why the item the user last ticked or asked to delete was left alone,
    // when it is no longer what the map showed: the map measures it again.
    // Kept until the user acts again, here or on the map.
    struct Notice {
        enum class Measure { pending, done, failed };
        std::string path;
        std::string reason;
        Measure measure = Measure::pending;
        bool atMove = false;  // refused by the move itself, not when it was listed

        bool operator==(const Notice&) const = default;
    };
    const std::optional<Notice>& notice() const { return notice_; }
    // The map's word on measuring the item of the notice again.
    void noticeMeasured(bool measured);
    // The user acted elsewhere: the notice goes.
    void dropNotice();

    // A node without the item its scan measured (a scan saved before scans
    // kept them) is refused and measured again rather than listed, so the
    // list and the sheet show what is there now. Off by default: a sample
    // tree names no real items.
    void setMeasuresUnknownItems(bool measures) { measuresUnknown_ = measures; }
    static constexpr std::string_view unknownItemReason = "The saved scan didn't note which item this was";

    // What every removal of this application keeps besides the rules: its own
    // program and its data folders.
    static std::vector<std::string> protectedExtras(const std::string& home);
    // The window's logger: "disk cleanup" in the history's clean-up log.
    static CleanLogger historyLogger(HistoryFeed* feed);

signals:
    void selectionChanged();
    void phaseChanged();
    void confirmingChanged();
    // Items refused because they are no longer what the tree showed, when
    // listed or at the move: what the tree shows there is out of date.
    void shownItemsChanged(const std::vector<std::string>& paths);
    void noticeChanged();

private:
    // Lists the node when the rules allow it, with what the scan measured
    // there (what is there now, for a saved scan that didn't keep it): the
    // move takes only that. Its refusal otherwise.
    std::optional<RemovalRefusal> list(const SizeNode& node);
    RemovalSelection::Spelling spelling() const;
    // Asks the move's own check of a listed item on the worker, that it is
    // still what the scan measured when the node says; the item leaves the
    // list with the move's reason when the move would refuse it.
    void checkOnDisk(const SizeNode& node);
    void checked(const std::string& path, const std::stop_token& stop, std::optional<std::string> reason);
    // Stops the checks of what has left the list, then tells the views.
    void listChanged();
    void stopChecks();
    void finish(const std::vector<TrashResult>& results);
    void setPhase(Phase phase);
    // The user acts on the list: what was said about the last act goes.
    void acting();
    void setNotice(std::optional<Notice> notice);

    std::string home_;
    std::vector<std::string> extras_;
    ProtectedPlaces::Judge judge_;
    bool logsCleans_;
    MovedHandler onMoved_;
    TrashRunner runner_;
    CheckRunner checker_;
    CleanLogger logger_;
    AppNameLookup appName_;
    RemovalSelection selection_;
    Phase phase_;
    bool confirming_ = false;
    bool measuresUnknown_ = false;
    std::optional<Notice> notice_;
    std::unordered_map<std::string, std::optional<RemovalRefusal>> refusals_;
    std::unordered_map<std::string, std::vector<std::string>> cautionsByPath_;
    // What each listed item was when it was listed, by its path.
    std::unordered_map<std::string, SeenItem> seen_;
    // The checks queued or under way, by the path they check.
    std::unordered_map<std::string, std::stop_source> checks_;
    // The move to the Trash. Last, so it goes first.
    SerialWorker worker_;
};

}  // namespace lumetry
