#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/storage/CleanAction.h"
#include "core/storage/RemovalRules.h"
#include "probe/disk/FreedesktopTrash.h"
#include "probe/disk/NestedCheck.h"
#include "probe/disk/OpenedItem.h"
#include "probe/disk/ProtectedPlaces.h"
#include "probe/disk/TrashItem.h"
#include "probe/disk/TrashResult.h"

namespace lumetry {

// Carries out removals the user asked for: checks the removal rules again at
// the last moment, on what is actually opened, then moves each item to the
// Trash or deletes it for good, with one outcome per request. Never throws.
class Trasher {
public:
    // An item the user was shown that is no longer what was shown.
    static constexpr std::string_view changedSinceShown = "It changed since Lumetry looked at it";

    // The Trash is the desktop's Trash of this process's user.
    Trasher(std::string home, std::vector<std::string> protectedExtras);
    Trasher(std::string home, std::vector<std::string> protectedExtras, FreedesktopTrash trash);

    // One result per request, in request order; each finished before the next.
    std::vector<TrashResult> perform(const std::vector<TrashItem>& items, CleanAction action) const;
    std::vector<TrashResult> trash(const std::vector<TrashItem>& items) const
    {
        return perform(items, CleanAction::trash);
    }

    const std::string& home() const { return home_; }
    const std::string& resolvedHome() const { return resolvedHome_; }

    // Where the kernel lists this process's mounts (tests point it elsewhere);
    // a file that isn't the kernel's, on /proc, lists nothing.
    void setMountTable(std::string mountinfo) { mountinfo_ = std::move(mountinfo); }
    // The points of a removal at which the disk may change under it: for a
    // move to the Trash, once the folders inside were checked, and right
    // before the move; for delete for good, right before the delete.
    enum class Step { checked, moving, deleting };
    // Called at each step; tests change the disk there.
    void setStepHook(std::function<void(Step)> hook) { stepHook_ = std::move(hook); }

    // Ends a check's walk of the folders inside at its next folder once
    // requested; the walk then refuses (NestedCheck::stopped).
    void setStop(std::stop_token stop) { stop_ = std::move(stop); }

    // What a removal of `path` would refuse before touching anything, by
    // the checks perform() makes on the disk as it is now (with `seen`, that
    // it is still that item): its reason, or nothing when it would go ahead
    // (or fail, or find nothing there).
    std::optional<std::string> refusal(const std::string& path, CleanAction action,
                                       const std::optional<SeenItem>& seen = std::nullopt) const;

private:
    // An item that passed every check, opened, with its one spelling
    // (PathSpelling::of), the path it is reached through, and the spelling
    // the rules judged it by (the same but where a folder on the way is
    // known to them by another name).
    struct Checked {
        OpenedItem item;
        std::string spelled;
        std::string judged;
    };
    // The outcome when the checks decide it, else the checked item.
    // With `seen`, the item must still be what it was then.
    // `inside`, when given, gets what removing a folder's contents gives back.
    std::variant<TrashResult::Outcome, Checked> check(const std::string& path, CleanAction action,
                                                      const std::optional<SeenItem>& seen = std::nullopt,
                                                      NestedCheck::Freed* inside = nullptr) const;
    // `measured` gets what the removal saw it give back, where it acted;
    // `stopped`, where a delete stopped for a reason no check saw, how.
    TrashResult::Outcome one(const TrashItem& item, CleanAction action, std::optional<TrashResult::Measured>& measured,
                             std::optional<StoppedRemoval>& stopped) const;
    // What becomes of an item at `path` with something mounted at or below
    // it just now, by the kernel's list of mounts (or when that list can't be
    // read, or doesn't list `mount`, the item's own); nothing when nothing is.
    std::optional<TrashResult::Outcome> mountedInside(const std::string& path, std::uint64_t mount) const;
    void step(Step at) const
    {
        if (stepHook_) stepHook_(at);
    }

    std::string home_;
    // The home by its one spelling; empty when it can't be told, and then
    // everything is refused.
    std::string resolvedHome_;
    std::vector<std::string> protectedExtras_;
    FreedesktopTrash trash_;
    // The rules, with every protected place by its one spelling.
    ProtectedPlaces::Judge judge_;
    std::string mountinfo_ = "/proc/self/mountinfo";
    std::function<void(Step)> stepHook_;
    std::stop_token stop_;
};

}  // namespace lumetry
