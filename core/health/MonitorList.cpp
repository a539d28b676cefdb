/*
 * Turns a flat list of app usages into a searched, sorted and grouped list, and writes the figures
 * and labels shown with it. The search text is normalized once and tested against each app; those
 * that match are gathered by category, sorted within their group, and the groups are then sorted
 * by their top app. Both sorts read their numbers through value, so rows and groups follow the
 * same measure.
 */
#include "core/health/MonitorList.h"

#include <algorithm>
#include <map>

#include "core/base/Format.h"
#include "core/base/LowerCase.h"

namespace lumetry::MonitorList {
namespace {

// Only spaces and tabs: a line break is kept.
std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::string searchQuery(std::string_view search) { return lowerCase(trimmed(search)); }

// The query must already have gone through searchQuery: only the app's texts are lowercased here,
// so a query with capitals would find nothing.
bool matchesQuery(const AppUsage& app, const std::string& query)
{
    return query.empty() || lowerCase(app.name).find(query) != std::string::npos ||
           lowerCase(app.detail).find(query) != std::string::npos;
}

// A category that is not in allCases gets the position after the last one, which keeps it behind
// the listed ones.
std::size_t categoryPosition(AppCategory c)
{
    const auto& cases = allCases<AppCategory>;
    return static_cast<std::size_t>(std::find(cases.begin(), cases.end(), c) - cases.begin());
}

}  // namespace

double value(const AppUsage& app, MonitorSort sort)
{
    switch (sort) {
        case MonitorSort::memory: return static_cast<double>(app.footprintBytes);
        case MonitorSort::cpu: return app.cpuCores;
        case MonitorSort::disk: return app.diskBytesPerSecond;
        case MonitorSort::energy: return app.energyImpact;
    }
    return 0;
}

std::string valueText(const AppUsage& app, MonitorSort sort, int coreCount)
{
    switch (sort) {
        case MonitorSort::memory: return Format::memory(app.footprintBytes);
        // Share of the whole machine: 2 cores busy out of 8 gives 25%. A core count below 1 is
        // taken as 1, so the division stays valid.
        case MonitorSort::cpu: return Format::fixed(app.cpuCores / std::max(coreCount, 1) * 100, 0) + "%";
        case MonitorSort::disk: return Format::rate(app.diskBytesPerSecond);
        case MonitorSort::energy: return Format::fixed(app.energyImpact, 1);
    }
    return "";
}

bool matches(const AppUsage& app, std::string_view search) { return matchesQuery(app, searchQuery(search)); }

std::vector<AppGroup> groups(const std::vector<AppUsage>& apps, MonitorSort sort, std::string_view search)
{
    const std::string q = searchQuery(search);

    std::map<std::size_t, AppGroup> byCategory;  // keyed by category position
    for (const AppUsage& app : apps) {
        if (!matchesQuery(app, q)) continue;
        // The group is created by its first matching app, so no group is ever empty; the sort of
        // the groups below depends on that.
        AppGroup& g = byCategory[categoryPosition(app.category)];
        g.category = app.category;
        g.apps.push_back(app);
    }

    std::vector<AppGroup> result;
    for (auto& [position, g] : byCategory) {
        std::stable_sort(g.apps.begin(), g.apps.end(), [sort](const AppUsage& a, const AppUsage& b) {
            const double va = value(a, sort), vb = value(b, sort);
            // Larger values first. Equal ones fall back to name and then id, so their order does
            // not hang on the order of the input.
            if (va != vb) return va > vb;
            if (a.name != b.name) return a.name < b.name;
            return a.id < b.id;
        });
        result.push_back(std::move(g));
    }
    // Groups are already in category order, so a stable sort by top value keeps it for ties.
    std::stable_sort(result.begin(), result.end(), [sort](const AppGroup& a, const AppGroup& b) {
        return value(a.apps.front(), sort) > value(b.apps.front(), sort);
    });
    return result;
}

std::optional<std::string> longRunningLabel(const AppUsage& app, Date now)
{
    if (app.category != AppCategory::developer || app.bundlePath || !app.runningSince) return std::nullopt;
    const double running = now - *app.runningSince;
    // Exactly 86'400 seconds, one day, already counts. Written as a negation so that a NaN also
    // ends here.
    if (!(running >= 86'400)) return std::nullopt;
    return "running " + Format::duration(running);
}

}  // namespace lumetry::MonitorList
