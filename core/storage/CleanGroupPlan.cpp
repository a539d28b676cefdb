#include "core/storage/CleanGroupPlan.h"

#include <algorithm>

#include "core/base/Saturating.h"

namespace lumetry {

std::uint64_t CleanGroupPlan::bytes() const
{
    std::uint64_t total = 0;
    for (const CleanItem& item : items) total = saturatingAdd(total, item.bytes);
    return total;
}

std::uint64_t CleanGroupPlan::tickedBytes(const CleanTicks& ticked) const
{
    std::uint64_t total = 0;
    for (const CleanItem& item : items) {
        if (ticked.contains(item.path)) total = saturatingAdd(total, item.bytes);
    }
    return total;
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
    if (skipped.empty()) return line;
    const bool allTools = std::all_of(skipped.begin(), skipped.end(),
                                      [](const CleanSkip& s) { return s.reason.ends_with("is running"); });
    line += ", " + std::to_string(skipped.size()) + " skipped because " + (skipped.size() == 1 ? "it is" : "they are") +
            " " + (allTools ? "in use" : "open");
    return line;
}

}  // namespace lumetry
