#include "app/space/RemovalModel.h"

#include <QCoreApplication>
#include <QPointer>
#include <QString>

#include <climits>
#include <cstdlib>
#include <unistd.h>

#include "app/kit/PostTo.h"
#include "app/live/AppNames.h"
#include "app/section/HistoryFeed.h"
#include "core/base/DataFolder.h"
#include "probe/disk/NestedCheck.h"
#include "probe/disk/ProtectedPlaces.h"
#include "probe/disk/SeenItems.h"
#include "probe/disk/Trasher.h"

namespace lumetry {

namespace {

// This program's own executable: never something a clean-up may take away.
std::string executablePath()
{
    std::string path;
    if (QCoreApplication::instance()) path = QCoreApplication::applicationFilePath().toStdString();
    if (path.empty()) {
        char buffer[PATH_MAX];
        const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
        if (length > 0) path.assign(buffer, static_cast<std::size_t>(length));
    }
    if (char* resolved = path.empty() ? nullptr : ::realpath(path.c_str(), nullptr)) {
        path = resolved;
        std::free(resolved);
    }
    return path;
}

}  // namespace

std::vector<std::string> RemovalModel::protectedExtras(const std::string& home)
{
    std::vector<std::string> extras;
    if (std::string exe = executablePath(); !exe.empty()) extras.push_back(std::move(exe));
    for (std::string& path : DataFolder::protectedPaths(home)) extras.push_back(std::move(path));
    return extras;
}

RemovalModel::CleanLogger RemovalModel::historyLogger(HistoryFeed* feed)
{
    return [feed = QPointer<HistoryFeed>(feed)](std::uint64_t bytesTrashed, std::int64_t items) {
        if (feed) feed->logClean("disk cleanup", 0, bytesTrashed, items);
    };
}

RemovalModel::RemovalModel(std::string home, std::vector<std::string> extras, bool logsCleans, MovedHandler onMoved,
                           QObject* parent)
    : QObject(parent),
      home_(std::move(home)),
      extras_(std::move(extras)),
      // What the trasher will refuse is refused when it is added.
      judge_(ProtectedPlaces::judge(home_, extras_, ProtectedPlaces::homesFor(home_))),
      logsCleans_(logsCleans),
      onMoved_(std::move(onMoved)),
      worker_("lumetry-trash", postTo(this), SerialWorker::AtExit::finish)
{
    // The trasher gets its own copies: nothing is shared with the worker.
    runner_ = [home = home_, extras = extras_](const std::vector<TrashItem>& items) {
        return Trasher(home, extras).trash(items);
    };
    checker_ = [home = home_, extras = extras_](const std::string& path, const std::optional<SeenItem>& seen,
                                                std::stop_token stop) {
        Trasher trasher(home, extras);
        trasher.setStop(std::move(stop));
        return trasher.refusal(path, CleanAction::trash, seen);
    };
    appName_ = [](const std::string& id) -> std::optional<std::string> {
        if (auto name = AppNames::name(QString::fromStdString(id))) return name->toStdString();
        return std::nullopt;
    };
}

// The checks end at their next folder. A confirmed move can't be stopped:
// the worker finishes it, so it never outlives its model, and drops what it
// hands back.
RemovalModel::~RemovalModel() { stopChecks(); }

void RemovalModel::setConfirming(bool confirming)
{
    if (confirming) acting();
    if (confirming_ == confirming) return;
    confirming_ = confirming;
    emit confirmingChanged();
}

void RemovalModel::clearList()
{
    acting();
    if (selection_.isEmpty()) return;
    selection_.clear();
    listChanged();
}

void RemovalModel::removeItem(const std::string& path)
{
    acting();
    if (!selection_.contains(path)) return;
    selection_.remove(path);
    listChanged();
}

void RemovalModel::listChanged()
{
    // What left the list needs no answer: its check would only hold up the
    // checks after it, the move and the model's end.
    std::erase_if(checks_, [this](auto& check) {
        if (selection_.contains(check.first)) return false;
        check.second.request_stop();
        return true;
    });
    emit selectionChanged();
}

void RemovalModel::stopChecks()
{
    for (auto& check : checks_) check.second.request_stop();
    checks_.clear();
}

std::optional<RemovalRefusal> RemovalModel::refusal(const SizeNode& node)
{
    auto found = refusals_.find(node.path);
    if (found == refusals_.end()) {
        found = refusals_.emplace(node.path, RemovalSelection::refusal(node, judge_.rules, spelling())).first;
    }
    return found->second;
}

const std::vector<std::string>& RemovalModel::cautions(const SizeNode& node)
{
    auto found = cautionsByPath_.find(node.path);
    if (found == cautionsByPath_.end()) {
        found = cautionsByPath_.emplace(node.path, RemovalSelection::cautions(node, home_, appName_)).first;
    }
    return found->second;
}

bool RemovalModel::isSelected(const std::string& path) const
{
    return selection_.contains(path) || selection_.covering(path).has_value();
}

void RemovalModel::toggle(const SizeNode& node)
{
    if (phase_.kind == Phase::Kind::running) return;
    acting();
    dismissResults();
    if (selection_.contains(node.path)) {
        selection_.remove(node.path);
    } else if (list(node)) {
        return;  // refused: the views show why through refusal()
    } else {
        checkOnDisk(node);
    }
    listChanged();
}

void RemovalModel::add(const SizeNode& node)
{
    if (phase_.kind == Phase::Kind::running) return;
    acting();
    dismissResults();
    if (selection_.contains(node.path) || selection_.covering(node.path)) return;
    if (list(node)) return;
    checkOnDisk(node);
    listChanged();
}

void RemovalModel::deleteNow(const SizeNode& node)
{
    if (phase_.kind == Phase::Kind::running) return;
    acting();
    dismissResults();
    if (selection_.covering(node.path)) return;
    if (!selection_.contains(node.path)) {
        if (list(node)) return;
        checkOnDisk(node);
        listChanged();
    }
    setConfirming(true);
}

RemovalSelection::Spelling RemovalModel::spelling() const
{
    return [this](std::string_view path) { return judge_.spelling(path); };
}

std::optional<RemovalRefusal> RemovalModel::list(const SizeNode& node)
{
    if (!node.identity && measuresUnknown_) {
        // Looked at only now, the item could be another than the one the
        // row's size is of: it is measured first, and the row then shows
        // what a tick would take.
        if (auto refused = RemovalSelection::refusal(node, judge_.rules, spelling())) return refused;
        const RemovalRefusal unknown{std::string(unknownItemReason)};
        refusals_[node.path] = unknown;
        setNotice(Notice{.path = node.path, .reason = unknown.reason});
        emit shownItemsChanged({node.path});
        return unknown;
    }
    if (auto refused = selection_.add(node, judge_.rules, spelling())) return refused;
    // What can't be told is listed without it, and the move then takes
    // nothing at that path.
    std::optional<SeenItem> seen = node.identity ? SeenItems::asMeasured(node.path, judge_.home, *node.identity)
                                                 : SeenItems::look(node.path, judge_.home);
    if (seen) {
        seen_.insert_or_assign(node.path, std::move(*seen));
    } else {
        seen_.erase(node.path);
    }
    return std::nullopt;
}

void RemovalModel::checkOnDisk(const SizeNode& node)
{
    // The tree shows only what the scan kept, and the disk may have changed
    // since: the move's own check, on the worker that makes the move, so
    // the list drops what the move would refuse before the user confirms.
    const std::string& path = node.path;
    if (auto earlier = checks_.find(path); earlier != checks_.end()) earlier->second.request_stop();
    const std::stop_source source;
    checks_.insert_or_assign(path, source);
    // An item looked at only now is what it is now.
    std::optional<SeenItem> seen;
    if (auto found = seen_.find(path); node.identity && found != seen_.end()) seen = found->second;
    worker_.run([this, checker = checker_, path, seen = std::move(seen),
                 stop = source.get_token()](const SerialWorker::Job& job) {
        if (stop.stop_requested()) return;
        std::optional<std::string> reason = checker(path, seen, stop);
        // Stopped part-way, it saw only part of the item: no answer at all.
        if (stop.stop_requested()) return;
        job.post([this, path, stop, reason = std::move(reason)]() mutable { checked(path, stop, std::move(reason)); });
    });
}

void RemovalModel::checked(const std::string& path, const std::stop_token& stop, std::optional<std::string> reason)
{
    if (auto check = checks_.find(path); check != checks_.end() && check->second.get_token() == stop) {
        checks_.erase(check);
    }
    if (!reason) return;
    const bool changed = foundChanged(*reason);
    refusals_[path] = RemovalRefusal{*reason};
    // Once the move has started, its results speak for the item.
    if (phase_.kind == Phase::Kind::idle && selection_.contains(path)) {
        selection_.remove(path);
        // The sheet asks about nothing once nothing is left.
        if (selection_.isEmpty()) setConfirming(false);
        listChanged();
        // The user sees the tick not take: this says why, while the map
        // measures what is there now.
        if (changed) setNotice(Notice{.path = path, .reason = std::move(*reason)});
    }
    if (changed) emit shownItemsChanged({path});
}

void RemovalModel::moveToTrash()
{
    if (phase_.kind != Phase::Kind::idle || selection_.isEmpty()) return;
    acting();
    std::vector<TrashItem> items;
    items.reserve(selection_.count());
    for (const SizeNode& item : selection_.items) {
        // An item listed without being looked at matches nothing on the disk.
        const auto seen = seen_.find(item.path);
        items.push_back(
            {.path = item.path, .bytes = item.bytes, .seen = seen == seen_.end() ? SeenItem{} : seen->second});
    }
    // The move checks every item again itself: the checks still under way
    // would only hold it up.
    stopChecks();
    setPhase({.kind = Phase::Kind::running});
    setConfirming(false);
    worker_.run([runner = runner_, items = std::move(items)](const SerialWorker::Job&) { return runner(items); },
                [this](std::vector<TrashResult> results) { finish(results); });
}

void RemovalModel::finish(const std::vector<TrashResult>& results)
{
    std::vector<std::string> removed;
    std::vector<std::string> gone;
    std::vector<std::string> replaced;
    const TrashResult* firstReplaced = nullptr;
    std::uint64_t removedBytes = 0;
    for (const TrashResult& result : results) {
        switch (result.outcome.kind) {
            case TrashResult::Outcome::Kind::moved:
            case TrashResult::Outcome::Kind::deleted:
                removed.push_back(result.path);
                removedBytes += result.bytes;
                break;
            case TrashResult::Outcome::Kind::alreadyGone: gone.push_back(result.path); break;
            case TrashResult::Outcome::Kind::refused:
            case TrashResult::Outcome::Kind::failed:
                if (!foundChanged(result)) break;
                replaced.push_back(result.path);
                if (!firstReplaced) firstReplaced = &result;
                break;
        }
    }
    // What left the disk, by this removal or before it, leaves the list.
    std::vector<std::string> paths = removed;
    paths.insert(paths.end(), gone.begin(), gone.end());
    bool changed = false;
    for (const std::string& path : paths) {
        if (!selection_.contains(path)) continue;
        selection_.remove(path);
        changed = true;
    }
    if (changed) listChanged();
    setPhase({.kind = Phase::Kind::done, .results = results});
    if (!paths.empty()) {
        if (onMoved_) onMoved_(paths);
        if (!removed.empty() && logsCleans_ && logger_)
            logger_(removedBytes, static_cast<std::int64_t>(removed.size()));
    }
    if (replaced.empty()) return;
    // Found changed by the move's check or by the act's own last look, a row
    // is told as one found changed when it was ticked: it can't be listed
    // again until it is measured again, the first says why it was left alone
    // and becomes the current row.
    for (const TrashResult& result : results) {
        if (foundChanged(result)) refusals_[result.path] = RemovalRefusal{result.outcome.text};
    }
    setNotice(Notice{.path = firstReplaced->path, .reason = firstReplaced->outcome.text, .atMove = true});
    emit shownItemsChanged(replaced);
}

bool RemovalModel::foundChanged(std::string_view reason)
{
    return reason == Trasher::changedSinceShown || reason == NestedCheck::changed;
}

bool RemovalModel::foundChanged(const TrashResult& result)
{
    const auto kind = result.outcome.kind;
    return (kind == TrashResult::Outcome::Kind::refused || kind == TrashResult::Outcome::Kind::failed) &&
           foundChanged(result.outcome.text);
}

void RemovalModel::treeChanged(const SizeNode* tree)
{
    refusals_.clear();
    cautionsByPath_.clear();
    if (!tree) return;
    const RemovalSelection before = selection_;
    selection_.reconcile(*tree, judge_.rules, spelling());
    if (!(before == selection_)) listChanged();
}

void RemovalModel::dismissResults()
{
    if (phase_.kind != Phase::Kind::done) return;
    acting();
    setPhase({});
    clearList();
}

void RemovalModel::acting() { setNotice(std::nullopt); }

void RemovalModel::dropNotice() { setNotice(std::nullopt); }

void RemovalModel::noticeMeasured(bool measured)
{
    if (!notice_ || notice_->measure != Notice::Measure::pending) return;
    Notice notice = *notice_;
    notice.measure = measured ? Notice::Measure::done : Notice::Measure::failed;
    setNotice(std::move(notice));
}

void RemovalModel::setNotice(std::optional<Notice> notice)
{
    if (notice_ == notice) return;
    notice_ = std::move(notice);
    emit noticeChanged();
}

void RemovalModel::setPhase(Phase phase)
{
    phase_ = std::move(phase);
    emit phaseChanged();
}

}  // namespace lumetry

#include "moc_RemovalModel.cpp"
