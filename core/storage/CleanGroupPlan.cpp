/*
 * Works out a group's figures and its one-line summary from the planned items and skips. Sizes go
 * through FreedBytes instead of a plain sum, because items can share files. Nothing is cached, so
 * each call walks the items again and follows whatever the ticked set holds at that moment.
 */
#include "core/storage/CleanGroupPlan.h"

#include <algorithm>

#include "core/base/Saturating.h"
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

namespace {

// What the group's figure for these items holds beyond their own sizes.
template <class Counted>
std::uint64_t beyondOwn(const std::vector<CleanItem>& items, const Counted& counted)
{
    FreedBytes freed;
    std::uint64_t own = 0;
    for (const CleanItem& item : items) {
        if (!counted(item)) continue;
        freed.add(item);
        own = saturatingAdd(own, item.bytes);
    }
    // The comparison keeps the unsigned subtraction from wrapping. Items of 10 and 20 bytes whose
    // joint figure is 35 give 5; a joint figure of 30 or less gives 0.
    return freed.bytes() > own ? freed.bytes() - own : 0;
}

}  // namespace

std::uint64_t CleanGroupPlan::sharedBytes() const
{
    return beyondOwn(items, [](const CleanItem&) { return true; });
}

std::uint64_t CleanGroupPlan::sharedBytes(const CleanTicks& ticked) const
{
    return beyondOwn(items, [&ticked](const CleanItem& item) { return ticked.contains(item.path); });
}

CleanTickState CleanGroupPlan::tickState(const CleanTicks& ticked) const
{
    const auto count = std::count_if(items.begin(), items.end(),
                                     [&ticked](const CleanItem& item) { return ticked.contains(item.path); });
    // Tested first so that a group without items reports `none`; the comparison below would call 0
    // of 0 `all`.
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
        // Refused entries pass the test so that they don't affect the wording. The suffix must
        // match the reasons CleanerRunning builds: with "npm is running" alone the line says "in
        // use", but one "Xcode is open" beside it turns it to "open".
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
