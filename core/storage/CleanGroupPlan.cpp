#include "core/storage/CleanGroupPlan.h"

#include <algorithm>

#include "core/storage/FreedBytes.h"

namespace lumetry {

std::uint64_t CleanGroupPlan::bytes() const
{
    FreedBytes freed;
    for (const CleanItem& item : items) freed.add(item);
    return freed.bytes();
}

std::uint64_t CleanGroupPlan::tickedBytes(const CleanTicks& ticked) const
{
    FreedBytes freed;
    for (const CleanItem& item : items) {
        if (ticked.contains(item.path)) freed.add(item);
    }
    return freed.bytes();
}

CleanTickState CleanGroupPlan::tickState(const CleanTicks& ticked) const
{
    const auto count = std::count_if(items.begin(), items.end(),
                                     [&ticked](const CleanItem& item) { return ticked.contains(item.path); });
    if (count == 0) return CleanTickState::none;
    return static_cast<std::size_t>(count) == items.size() ? CleanTickState::all : CleanTickState::some;
}

std::string CleanGroupPlan::detail() const
{
    std::string line = std::to_string(items.size()) + (items.size() == 1 ? " item" : " items");
    const auto refused = static_cast<std::size_t>(
        std::count_if(skipped.begin(), skipped.end(), [](const CleanSkip& s) { return s.refused; }));
    const std::size_t inUse = skipped.size() - refused;
    if (inUse > 0) {
        const bool allTools = std::all_of(skipped.begin(), skipped.end(), [](const CleanSkip& s) {
            return s.refused || s.reason.ends_with("is running");
        });
        line += ", " + std::to_string(inUse) + " skipped because " + (inUse == 1 ? "it is" : "they are") + " " +
                (allTools ? "in use" : "open");
    }
    // What the removal would refuse is never offered; its reasons are the removal's own.
    if (refused > 0) line += ", " + std::to_string(refused) + " left alone for safety";
    return line;
}

}  // namespace lumetry
