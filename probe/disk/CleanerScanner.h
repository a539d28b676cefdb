#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/base/Date.h"
#include "core/storage/CleanPlan.h"
#include "core/storage/PathProfile.h"
#include "core/storage/RemovalRules.h"
#include "core/storage/RunningSet.h"
#include "probe/disk/ProtectedPlaces.h"
#include "probe/disk/StoppedRemoval.h"

namespace lumetry {

// Sizes the quick-clean catalogue for one home folder into a plan, leaving
// alone what a running tool or app uses. Only reads the disk.
struct CleanerScanner {
    std::string home;
    PathProfile profile = currentPathProfile;
    // The paths the running program needs for itself, as the trasher gets them.
    std::vector<std::string> protectedExtras = {};
    // Deletes that stopped for a reason no check saw: an item still holding
    // what stopped it, unchanged, is left alone with the words it had then.
    std::vector<StoppedRemoval> stopped = {};

    // One group plan per catalogue group, in catalogue order. Never fails:
    // what can't be read yields no items.
    CleanPlan plan(const RunningSet& running, Date now) const;

    // Why an item of this home's plan must be left alone now: what the plan
    // would skip it for with `running`. None when it may go, or when no
    // catalogue source offers that path.
    std::optional<std::string> heldBack(const CleanItem& item, const RunningSet& running) const;

private:
    // For this build's own layout, the judge the trasher asks: the homes in
    // use count, and every place by its one spelling. The other layout's
    // tables are judged as they stand, for the home by its spelling.
    ProtectedPlaces::Judge judge(const std::string& spelledHome) const;
    // The home the plan's items are offered under: as given, unless a "." or
    // ".." in it would have the removal read it otherwise than the rules;
    // then by its one spelling.
    std::string offeredHome() const;
    CleanGroupPlan plan(const CleanGroup& group, const ProtectedPlaces::Judge& judge, const std::string& spelledHome,
                        const RunningSet& running, Date now) const;
};

}  // namespace lumetry
